#include "ui/field/text_navigation.h"

#include "ui/field/qt_rules.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <cstdlib>

namespace ui {

namespace {

// The characters the edit box stops at between words, besides spaces.
bool isSeparator(QChar c) {
    return qtrules::isWordSeparator(c);
}

bool isSpace(QChar c) {
    return c.isSpace();
}

bool isWordCharacter(QChar c) {
    // Whatever is neither a space nor listed above: letters, digits and the underscore, but also
    // each half of a surrogate pair.
    return !isSpace(c) && !isSeparator(c);
}

bool isLineBreak(QChar c) {
    return c == u'\n';
}

enum class Kind { Space, Separator, Word, LineBreak };

Kind kindOf(QChar c) {
    // Asked before isSpace(), which holds for "\n" too; otherwise a run of spaces would go on over
    // the end of a line.
    if (isLineBreak(c))
        return Kind::LineBreak;
    if (isSpace(c))
        return Kind::Space;
    return isSeparator(c) ? Kind::Separator : Kind::Word;
}

} // namespace

QString documentText(QStringView text) {
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        switch (c) {
        case u'\r':
            // The pair gives one break: "a\r\nb" becomes "a\nb", while "\r\r\n" becomes two
            // breaks.
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            result += u'\n';
            break;
        case u'\n':
        case 0x2029: // paragraph separator
        case 0xFDD0: // the document's frame markers
        case 0xFDD1:
            result += u'\n';
            break;
        default:
            result += QChar(c);
        }
    }
    return result;
}

namespace {

bool isMark(QChar c) {
    if (c.unicode() >= 0x0300 && c.unicode() <= 0x036f)
        return true; // the combining diacritical marks, looked up first
    switch (c.category()) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return true;
    default:
        return false;
    }
}

// The cluster boundary at or next to `position`, looked for in a window of
// the text around it that widens until the answer does not depend on where
// the window was cut. Within a long run of combining marks, which never
// break a cluster, the window jumps to the run's end first: a letter may
// carry millions of them.
qsizetype clusterEdge(const TextBuffer& text, qsizetype position, bool forward) {
    position = std::clamp<qsizetype>(position, 0, text.size());
    // Between two characters below U+0300 (Latin and the like, with no
    // marks) there is always a boundary but in "\r\n".
    if (position == 0 || position == text.size())
        return position;
    const char16_t before = text.at(position - 1).unicode();
    const char16_t after = text.at(position).unicode();
    if (before < 0x300 && after < 0x300 && !(before == u'\r' && after == u'\n'))
        return position;
    for (qsizetype reach = 64;; reach *= 4) {
        if (reach == 4096) {
            qsizetype skipped = position;
            if (forward) {
                while (skipped < text.size() && isMark(text.at(skipped)))
                    ++skipped;
            } else {
                while (skipped > 0 && isMark(text.at(skipped - 1)))
                    --skipped;
            }
            if (std::abs(skipped - position) > reach / 2)
                return clusterEdge(text, skipped, forward);
        }
        const qsizetype from = std::max<qsizetype>(0, position - reach);
        const qsizetype to = std::min(text.size(), position + reach);
        const QString piece = text.mid(from, to - from);
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, piece);
        finder.setPosition(position - from);
        if (finder.isAtBoundary())
            return position;
        const qsizetype found = forward ? finder.toNextBoundary() : finder.toPreviousBoundary();
        // The window's own ends count only where they are the text's.
        const bool certain = forward ? (found >= 0 && found < piece.size()) || to == text.size()
                                     : found > 0 || from == 0;
        if (certain)
            return found < 0 ? text.size() : from + found;
    }
}

} // namespace

qsizetype clusterStart(const TextBuffer& text, qsizetype position) {
    return clusterEdge(text, position, false);
}

qsizetype clusterEnd(const TextBuffer& text, qsizetype position) {
    return clusterEdge(text, position, true);
}

qsizetype lineStart(const TextBuffer& text, qsizetype position) {
    if (text.lineBreaks() == 0)
        return 0;
    // Looked for in the buffer's two parts at once: a line can be megabytes.
    const auto [before, after] = text.parts();
    if (position > before.size()) {
        const qsizetype found = after.first(position - before.size()).lastIndexOf(u'\n');
        if (found >= 0)
            return before.size() + found + 1;
        position = before.size();
    }
    return before.first(position).lastIndexOf(u'\n') + 1;
}

qsizetype lineEnd(const TextBuffer& text, qsizetype position) {
    if (text.lineBreaks() == 0)
        return text.size();
    const auto [before, after] = text.parts();
    if (position < before.size()) {
        const qsizetype found = before.indexOf(u'\n', position);
        if (found >= 0)
            return found;
        position = before.size();
    }
    const qsizetype found = after.indexOf(u'\n', position - before.size());
    return found < 0 ? text.size() : before.size() + found;
}

qsizetype nextWordPosition(const TextBuffer& text, qsizetype position) {
    if (position >= text.size())
        return text.size();
    const qsizetype end = lineEnd(text, position);
    if (position == end)
        return position + 1; // over the line break
    qsizetype p = position;
    // From a space neither run moves, and only the spaces are passed. From 0 in "ab+ cd" the stops
    // are 2, 4 and 6.
    if (isSeparator(text.at(p))) {
        while (p < end && isSeparator(text.at(p)))
            ++p;
    } else {
        while (p < end && isWordCharacter(text.at(p)))
            ++p;
    }
    // The bound `end` matters: isSpace() holds for "\n" too, and without it the move would run on
    // into the next line.
    while (p < end && isSpace(text.at(p)))
        ++p;
    return p;
}

qsizetype previousWordPosition(const TextBuffer& text, qsizetype position) {
    if (position <= 0)
        return 0;
    const qsizetype start = lineStart(text, position);
    if (position == start)
        return position - 1; // back over the line break
    qsizetype p = position;
    // Spaces go first here, so that the cursor ends on the first character of a run. From 6 in
    // "ab+ cd" the stops are 4, 2 and 0.
    while (p > start && isSpace(text.at(p - 1)))
        --p;
    if (p > start && isSeparator(text.at(p - 1))) {
        while (p > start && isSeparator(text.at(p - 1)))
            --p;
    } else {
        while (p > start && isWordCharacter(text.at(p - 1)))
            --p;
    }
    return p;
}

qsizetype runStart(const TextBuffer& text, qsizetype position) {
    if (position <= 0)
        return 0;
    // The kind is that of the character before `position`, while runEnd() goes by the one at it.
    // At 2 in "ab  cd", with two spaces, this gives 0 and runEnd() gives 4.
    const Kind kind = kindOf(text.at(position - 1));
    if (kind == Kind::LineBreak)
        return position;
    while (position > 0 && kindOf(text.at(position - 1)) == kind)
        --position;
    return position;
}

qsizetype runEnd(const TextBuffer& text, qsizetype position) {
    if (position >= text.size())
        return text.size();
    const Kind kind = kindOf(text.at(position));
    if (kind == Kind::LineBreak)
        return position;
    // A line break is a kind of its own, so the run stops at the line's end without a call to
    // lineEnd().
    while (position < text.size() && kindOf(text.at(position)) == kind)
        ++position;
    return position;
}

} // namespace ui
