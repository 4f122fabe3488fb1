#include "ui/field/paste_insertion.h"

#include <QElapsedTimer>

#include <algorithm>
#include <utility>

namespace ui {

PasteInsertion::PasteInsertion(FieldText& text, Land land, QObject* parent)
    : QObject(parent)
    , m_text(text)
    , m_land(std::move(land)) {
    m_turns.setInterval(0);
    connect(&m_turns, &QTimer::timeout, this, &PasteInsertion::turn);
}

void PasteInsertion::start(PastedText pasted) {
    drop();
    m_pasted = std::move(pasted);
    m_revision = m_text.revision();
    m_start = m_text.selectionStart();
    m_stop = m_text.selectionEnd();
    m_read = m_written = m_overshoot = 0;
    m_afterReturn = false;
    m_counts = {};
    m_stage = Stage::Measuring;
    if (m_pasted.sourceLength() <= SliceLength)
        finish();
    else
        m_turns.start();
}

void PasteInsertion::turn() {
    QElapsedTimer spent;
    spent.start();
    while (step() && m_stage != Stage::Landing && spent.elapsed() < TurnMs) {
    }
}

void PasteInsertion::finish() {
    while (step()) {
    }
}

void PasteInsertion::drop() {
    if (m_stage == Stage::Writing)
        m_text.dropPaste();
    m_turns.stop();
    m_stage = Stage::Idle;
    m_pasted = {};
    m_scratch.reset();
}

bool PasteInsertion::step() {
    if (m_text.revision() != m_revision) { // the text changed under the paste
        drop();
        emit landed();
        return false;
    }
    const qsizetype size = m_pasted.sourceLength();
    if (m_stage == Stage::Measuring) {
        if (m_read < size) {
            const qsizetype end = m_pasted.sliceEnd(m_read, SliceLength);
            if (!m_scratch)
                m_scratch = std::make_unique_for_overwrite<char16_t[]>(
                    static_cast<std::size_t>(std::min(size, SliceLength + 8)));
            qsizetype decoded = 0;
            const qsizetype written =
                m_pasted.write(m_read, end, m_scratch.get(), m_afterReturn, &decoded);
            m_written += written;
            m_overshoot = std::max(m_overshoot, decoded - written);
            m_read = end;
            return true;
        }
        m_scratch.reset();
        if (m_written == 0) { // nothing to paste
            end();
            return false;
        }
        m_text.reservePaste(m_start, m_written + m_overshoot);
        m_stage = Stage::Writing;
        m_read = m_written = 0;
        m_afterReturn = false;
    }
    char16_t* room = m_text.pasteRoom();
    if (room == nullptr) { // given up by a change of the buffer's
        drop();
        emit landed();
        return false;
    }
    if (m_stage == Stage::Writing) {
        const qsizetype end = m_pasted.sliceEnd(m_read, SliceLength);
        char16_t* out = room + m_written;
        const qsizetype written = m_pasted.write(m_read, end, out, m_afterReturn);
        m_counts.add(QStringView(out, written), m_written);
        m_written += written;
        m_read = end;
        // The bytes read go as the paste goes on, not all at once at its end.
        m_pasted.dropBefore(m_read);
        if (m_read == size)
            m_stage = Stage::Landing; // in a turn of its own
        return true;
    }
    const qsizetype start = m_start;
    const qsizetype stop = m_stop;
    const qsizetype length = m_written;
    const FieldText::Counts counts = m_counts;
    m_stage = Stage::Idle;
    m_turns.stop();
    m_pasted = {}; // the source's memory goes before the text is shown
    m_land(start, stop, length, counts);
    end();
    return false;
}

void PasteInsertion::end() {
    m_turns.stop();
    m_stage = Stage::Idle;
    m_pasted = {};
    emit landed();
}

} // namespace ui
