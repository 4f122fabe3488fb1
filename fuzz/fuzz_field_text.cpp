// Fuzzes the field's text model (ui::FieldText: its gap buffer, where each
// character lies in Qt's store, its undo log) under random typing,
// Backspace, Delete, selections, pastes, cuts, undo and redo, against a
// plain reference: a std::u16string with the store's place of every
// character beside it, and a naive undo stack of whole snapshots, a step
// before and after each. The reference merges steps by the rules of Qt's
// box, written out naively: a typed character joins the step before when
// that step ended in text put in just before it whose store places it
// follows on (nothing was put in anywhere since, undone or not); a Backspace
// or Delete of one character joins a run of them at the same place whose
// store places it follows on; a line break taken out, and anything else (a
// paste, a cut, typing over a selection or a line break), is a step of its
// own. After every edit the text, the store places, the cursor and what can
// be undone must agree; after every undo and redo, the text and the store
// places must be the snapshot's.

#include "ui/field/field_text.h"

#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using ui::FieldText;

struct Snapshot {
    std::u16string text;
    std::vector<qsizetype> origins;
};

struct Step {
    Snapshot before;
    Snapshot after;
    enum class Open { Nothing, Typing, Removing } open = Open::Nothing;
    // Typing: where text put in ended, and the store place after it.
    qsizetype typedEnd = -1;
    qsizetype typedStore = -1;
    // Removing: the run's place, its first store place and its length.
    qsizetype removedAt = -1;
    qsizetype removedOrigin = -1;
    qsizetype removedLength = 0;
};

struct Reference {
    Snapshot now;
    qsizetype store = 0;
    qsizetype cursor = 0;
    qsizetype anchor = 0;
    std::vector<Step> steps;
    std::size_t done = 0;

    void setText(const std::u16string& text) {
        now.text = text;
        now.origins.clear();
        qsizetype breaks = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            now.origins.push_back(qsizetype(i));
            breaks += text[i] == u'\n';
        }
        store = qsizetype(text.size()) + breaks;
        steps.clear();
        done = 0;
        cursor = anchor = qsizetype(text.size());
    }

    void replace(qsizetype start, qsizetype stop, const std::u16string& with, FieldText::Edit edit) {
        if (start == stop && with.empty())
            return;
        const bool hasBreak = with.find(u'\n') != std::u16string::npos;
        const bool single = edit == FieldText::Edit::Backspace ||
                            edit == FieldText::Edit::Delete ||
                            (edit == FieldText::Edit::Typing && start == stop && !hasBreak);
        const Snapshot before = now;
        const std::u16string removed = now.text.substr(std::size_t(start), std::size_t(stop - start));
        const qsizetype removedOrigin = stop > start ? now.origins[std::size_t(start)] : -1;
        // The store places of what is put in: one after the other for a
        // paste; typed line breaks after the rest.
        const qsizetype base = store;
        std::vector<qsizetype> placed;
        qsizetype breaks = 0;
        for (std::size_t i = 0; i < with.size(); ++i) {
            if (with[i] == u'\n' && edit != FieldText::Edit::Paste)
                placed.push_back(base + qsizetype(with.size()) + breaks++);
            else
                placed.push_back(base + qsizetype(i));
        }
        store += qsizetype(with.size()) + breaks;
        now.text.replace(std::size_t(start), std::size_t(stop - start), with);
        now.origins.erase(now.origins.begin() + start, now.origins.begin() + stop);
        now.origins.insert(now.origins.begin() + start, placed.begin(), placed.end());
        cursor = anchor = start + qsizetype(with.size());

        steps.resize(done); // what was undone can no longer be redone
        Step* top = done > 0 ? &steps[done - 1] : nullptr;
        if (single && !with.empty() && top != nullptr && top->open == Step::Open::Typing &&
            top->typedEnd == start && top->typedStore == base) {
            top->typedEnd += qsizetype(with.size());
            top->typedStore += qsizetype(with.size());
            top->after = now;
            return;
        }
        const bool oneRemoved = single && with.empty() && removed.size() == 1 && removed[0] != u'\n';
        if (oneRemoved && top != nullptr && top->open == Step::Open::Removing) {
            if (start == top->removedAt && removedOrigin == top->removedOrigin + top->removedLength) {
                ++top->removedLength; // Delete
                top->after = now;
                return;
            }
            if (start + 1 == top->removedAt && removedOrigin + 1 == top->removedOrigin) {
                top->removedAt = start; // Backspace
                top->removedOrigin = removedOrigin;
                ++top->removedLength;
                top->after = now;
                return;
            }
        }
        Step step;
        step.before = before;
        step.after = now;
        const std::size_t lastLine = with.rfind(u'\n') == std::u16string::npos
                                         ? 0
                                         : with.rfind(u'\n') + 1;
        if (lastLine < with.size()) {
            step.open = Step::Open::Typing;
            step.typedEnd = start + qsizetype(with.size());
            step.typedStore = base + qsizetype(with.size());
        } else if (oneRemoved) {
            step.open = Step::Open::Removing;
            step.removedAt = start;
            step.removedOrigin = removedOrigin;
            step.removedLength = 1;
        }
        steps.push_back(std::move(step));
        ++done;
    }

    bool undo() {
        if (done == 0)
            return false;
        now = steps[--done].before;
        return true;
    }
    bool redo() {
        if (done == steps.size())
            return false;
        now = steps[done++].after;
        return true;
    }
};

std::u16string toU16(const QString& text) {
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size()));
}

QStringView view(const std::u16string& text) {
    return QStringView(text.data(), qsizetype(text.size()));
}

[[noreturn]] void fail(const char* what, std::size_t step) {
    std::fprintf(stderr, "field text: %s after step %zu\n", what, step);
    std::abort();
}

void check(const FieldText& model, const Reference& reference, std::size_t step, bool cursorToo) {
    if (toU16(model.toString()) != reference.now.text)
        fail("the text differs", step);
    std::vector<qsizetype> origins;
    for (const auto& run : model.origins().runs(0, model.size())) {
        for (qsizetype i = 0; i < run.length; ++i)
            origins.push_back(run.origin + i);
    }
    if (origins != reference.now.origins)
        fail("the store places differ", step);
    if (model.canUndo() != (reference.done > 0) ||
        model.canRedo() != (reference.done < reference.steps.size()))
        fail("what can be undone or redone differs", step);
    if (cursorToo && (model.cursor() != reference.cursor || model.anchor() != reference.anchor))
        fail("the cursor differs", step);
    if (model.cursor() < 0 || model.cursor() > model.size() || model.anchor() < 0 ||
        model.anchor() > model.size())
        fail("the cursor is outside the text", step);
}

// A character to type or paste: digits and letters, now and then a space or
// a line break.
char16_t character(std::uint8_t byte) {
    if (byte % 11 == 0)
        return u'\n';
    if (byte % 13 == 0)
        return u' ';
    return char16_t(u'0' + byte % 40);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FieldText model;
    Reference reference;
    std::size_t at = 0;
    const auto next = [&]() -> std::uint8_t { return at < size ? data[at++] : 0; };
    // A first text of up to 31 characters.
    std::u16string first;
    for (std::uint8_t n = next() % 32; n > 0; --n)
        first.push_back(character(next()));
    model.setText(view(first));
    reference.setText(first);
    check(model, reference, 0, true);

    for (std::size_t step = 1; at < size; ++step) {
        const std::uint8_t op = next();
        const auto length = qsizetype(reference.now.text.size());
        bool cursorToo = true;
        switch (op % 8) {
        case 0: { // typing one character
            const std::u16string with(1, character(next()));
            const qsizetype start = std::min(reference.cursor, reference.anchor);
            const qsizetype stop = std::max(reference.cursor, reference.anchor);
            model.replaceSelection(view(with), FieldText::Edit::Typing);
            reference.replace(start, stop, with, FieldText::Edit::Typing);
            break;
        }
        case 1:   // Backspace
        case 2: { // Delete
            const bool back = op % 8 == 1;
            const qsizetype start = std::min(reference.cursor, reference.anchor);
            const qsizetype stop = std::max(reference.cursor, reference.anchor);
            if (start != stop) {
                model.replaceSelection({}, FieldText::Edit::Command);
                reference.replace(start, stop, {}, FieldText::Edit::Command);
            } else if (back && start > 0) {
                model.replace(start - 1, start, {}, FieldText::Edit::Backspace);
                reference.replace(start - 1, start, {}, FieldText::Edit::Backspace);
            } else if (!back && start < length) {
                model.replace(start, start + 1, {}, FieldText::Edit::Delete);
                reference.replace(start, start + 1, {}, FieldText::Edit::Delete);
            }
            break;
        }
        case 3: { // a selection, or a move
            const qsizetype anchor = length * next() / 255;
            const qsizetype cursor = op & 0x80 ? anchor : length * next() / 255;
            model.select(anchor, cursor);
            reference.anchor = anchor;
            reference.cursor = cursor;
            break;
        }
        case 4: { // a paste of up to 7 characters (none pastes nothing)
            std::u16string with;
            for (std::uint8_t n = next() % 8; n > 0; --n)
                with.push_back(character(next()));
            const qsizetype start = std::min(reference.cursor, reference.anchor);
            const qsizetype stop = std::max(reference.cursor, reference.anchor);
            if (!with.empty() || start != stop) {
                model.replaceSelection(view(with), FieldText::Edit::Paste);
                reference.replace(start, stop, with, FieldText::Edit::Paste);
            }
            break;
        }
        case 5:
        case 6: {
            const bool undo = op % 8 == 5;
            const bool did = undo ? model.undo() : model.redo();
            if (did != (undo ? reference.undo() : reference.redo()))
                fail("undo or redo did what the reference did not", step);
            if (did && model.hasSelection())
                fail("undo or redo left a selection", step);
            reference.cursor = model.cursor();
            reference.anchor = model.anchor();
            cursorToo = false;
            break;
        }
        default: // a cut, or now and then a new text
            if (op & 0x80) {
                std::u16string text;
                for (std::uint8_t n = next() % 16; n > 0; --n)
                    text.push_back(character(next()));
                model.setText(view(text));
                reference.setText(text);
            } else {
                const qsizetype start = std::min(reference.cursor, reference.anchor);
                const qsizetype stop = std::max(reference.cursor, reference.anchor);
                model.replaceSelection({}, FieldText::Edit::Command);
                reference.replace(start, stop, {}, FieldText::Edit::Command);
            }
            break;
        }
        check(model, reference, step, cursorToo);
    }
    // Everything undone gives the first text back; everything redone, the
    // text after the last step.
    while (reference.undo()) {
        if (!model.undo())
            fail("undo stopped early", 0);
    }
    if (model.undo())
        fail("undo went past the first step", 0);
    check(model, reference, 0, false);
    while (reference.redo()) {
        if (!model.redo())
            fail("redo stopped early", 0);
    }
    if (model.redo())
        fail("redo went past the last step", 0);
    check(model, reference, 0, false);
    return 0;
}
