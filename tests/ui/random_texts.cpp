#include "tests/ui/random_texts.h"

#include <iterator>

char32_t RandomTexts::character(bool forTyping) {
    static const char32_t punctuation[] = {
        U' ', U'!', U'"', U'#', U'$', U'%',  U'&', U'\'', U'(', U')', U'*', U'/', U':', U';', U'<',
        U'=', U'>', U'?', U'@', U'[', U'\\', U']', U'^',  U'_', U'`', U'{', U'|', U'}', U'~', U','};
    switch (pick(forTyping ? 10 : 12)) {
    case 0:
    case 1:
    case 2:
        return U'0' + static_cast<char32_t>(pick(10));
    case 3:
        return chance(0.5) ? U'+' : U'-';
    case 4:
        return chance(0.5) ? U'.' : U',';
    case 5:
        return static_cast<char32_t>((chance(0.5) ? U'a' : U'A') + static_cast<char32_t>(pick(26)));
    case 6:
        return chance(0.05) ? U'ё' : U'А' + static_cast<char32_t>(pick(64)); // Cyrillic
    case 7:
        return punctuation[pick(std::size(punctuation))];
    case 8: {
        // Digits of other scripts, which must not pass for numbers, and the
        // no-break and other spaces, which must not pass for a space.
        static const char32_t lookalikes[] = {U'٣',      U'７', U'߀', U'\u00A0', U'\u2007',
                                              U'\u3000', U'Ω',  U'ß', U'€',      U'\u0301'};
        return lookalikes[pick(std::size(lookalikes))];
    }
    case 9: {
        // Beyond the basic plane: surrogate pairs in the text.
        static const char32_t astral[] = {U'😀', U'𝟎', U'𝟗', U'🜂', U'𐍈'};
        return astral[pick(std::size(astral))];
    }
    case 10:
        return static_cast<char32_t>(pick(32)); // controls, in pastes only
    default: {
        // Line and paragraph separators, DEL and a C1 control.
        static const char32_t odd[] = {U'\u2028', U'\u2029', U'\x7F', U'\u0085'};
        return odd[pick(std::size(odd))];
    }
    }
}

QString RandomTexts::text(qsizetype length, bool verbatim) {
    QString text;
    text.reserve(length + 1);
    while (text.size() < length) {
        if (!verbatim && chance(0.002)) {
            text += QChar(static_cast<char16_t>(0xD800 + pick(0x800))); // a lone half
            continue;
        }
        const char32_t c = character(verbatim);
        text += QString::fromUcs4(&c, 1);
    }
    return text;
}

QString RandomTexts::paste(bool fullMegabyte) {
    // Mostly short texts, often numbers of every window the field reads (and
    // some it must not), now and then long ones; the session always includes
    // one of the full megabyte, of characters the paste keeps as they are so
    // that it can be compared.
    if (fullMegabyte) {
        return text(LargestPaste, true);
    }
    if (chance(0.4)) {
        const QString spaces(pick(3), u' ');
        switch (pick(6)) {
        case 0:
            return spaces + QString::number(pick(20001) - 5000);
        case 1: {
            const std::uint32_t bits = static_cast<std::uint32_t>(m_random());
            const QString hex = QString::number(bits, 16).toUpper();
            return spaces + u'$' + hex.right(1 + pick(9)); // nine digits now and then
        }
        case 2:
            return spaces + QString::number(static_cast<std::int32_t>(m_random()));
        case 3:
            return QStringLiteral("+00000000000000002147483647");
        case 4:
            return QStringLiteral("-2147483648");
        default:
            return QStringLiteral("2147483648");
        }
    }
    if (chance(0.004)) {
        return text(1000 + pick(static_cast<int>(LargestPaste)));
    }
    return text(chance(0.8) ? 1 + pick(16) : 1 + pick(1000));
}
