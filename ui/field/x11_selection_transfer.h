#pragma once

#include "ui/field/pasted_text.h"
#include "ui/field/selection_connection.h"
#include "ui/field/selection_text.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QTimer>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

namespace ui {

// One read of another X program's selection (CLIPBOARD or PRIMARY) as text,
// made without waiting: the request goes out and the program carries on,
// the owner's answers arriving as events like any other. It asks the owner
// for the formats it offers (TARGETS), then for the best text format of
// those, and takes a long text in parts (INCR) as the owner sends them. An
// owner that makes no progress for five seconds (a hung program, one that
// answers TARGETS and never the text, a transfer in parts that stalls) ends
// the read as failed; one that offers no text, or refuses, ends it with
// nothing.
//
// Each read has a window of its own for the owner to write into, destroyed
// with the read, so an answer that comes after a read has ended or been
// given up can never be taken for another read's. Of what comes to that
// window only the answer to the request out is taken: a SelectionNotify of
// the selection, target and property asked for (an owner that notifies
// twice, or a program that sends notifications of its own, is not heard),
// and in a transfer in parts a new value of the property that is there; a
// notification whose property is not there is not the owner's (which sets
// it first). An owner that breaks the protocol (parts of different types,
// more than MaxBytes, announced or sent, or refusing every text format it
// offered) ends the read as failed, as a hung one does.
//
// It talks to the X server only through a SelectionConnection, and is told
// of the events through selectionNotified() and propertyChanged(), which
// its filter of Qt's native events calls, so that a test can stand in for
// the server and the owner.
class X11SelectionTransfer : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT

public:
    enum class Outcome { Text, Nothing, Failed };

    static constexpr int TimeoutMs = 5000;
    // How long parts are taken one after the other before the event loop turns.
    static constexpr int BusyMs = 16;
    // A larger text fails rather than taking the program's memory.
    static constexpr qsizetype MaxBytes = qsizetype{256} << 20;

    // The events of X that matter here, as the server sends them.
    struct SelectionNotice {
        std::uint32_t requestor = 0;
        std::uint32_t selection = 0;
        std::uint32_t target = 0;
        std::uint32_t property = 0; // 0 (None): refused
    };
    struct PropertyNotice {
        std::uint32_t window = 0;
        std::uint32_t atom = 0;
        bool newValue = false; // else deleted
    };

    // Asks the owner of `selection` (an atom) for its text; finished() comes
    // later, once. Destroying the object gives the read up.
    X11SelectionTransfer(std::unique_ptr<SelectionConnection> connection, std::uint32_t selection,
                         QObject* parent = nullptr);
    ~X11SelectionTransfer() override;
    X11SelectionTransfer(const X11SelectionTransfer&) = delete;
    X11SelectionTransfer& operator=(const X11SelectionTransfer&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    // Each takes an event to this read's window (true) and ignores others.
    bool selectionNotified(const SelectionNotice& notice);
    bool propertyChanged(const PropertyNotice& notice);

signals:
    // The text comes as it was sent (see PastedText), decoded as it goes in.
    void finished(ui::X11SelectionTransfer::Outcome outcome, const ui::PastedText& text);

private:
    enum class Stage { Targets, Data, Done }; // what the request out is for

    // What reading the property found.
    enum class Read { Taken, Absent, Failed };

    void ask(std::uint32_t target);
    // What came, in blocks (see PastedText::appendPart).
    void received(std::uint32_t type, QList<QByteArray> blocks);
    void askNext();
    void finish(Outcome outcome, const PastedText& text = {});
    // Appends the whole of the property to `into` and deletes it; Failed on
    // an error or past MaxBytes in all, Absent (nothing deleted) when there
    // is no property. Read straight into the text of a transfer in parts, so
    // each part is not held twice.
    // `already` counts what came before in other parts; a part's property
    // is left for askForNextPart() to delete.
    Read takeProperty(std::uint32_t* type, QByteArray& into, qsizetype already = 0,
                      bool deleteIt = true);
    void askForNextPart();
    std::optional<SelectionFormat> formatOf(std::uint32_t atom) const;
    std::uint32_t atomOf(SelectionFormat format) const;

    std::unique_ptr<SelectionConnection> m_connection;
    std::uint32_t m_selection;
    std::uint32_t m_window = 0;
    std::uint32_t m_property = 0;
    std::uint32_t m_targets = 0;
    std::uint32_t m_incr = 0;
    std::array<std::uint32_t, kSelectionFormats.size()> m_formatAtoms{}; // by kSelectionFormats
    Stage m_stage = Stage::Targets;
    std::uint32_t m_asked = 0;      // the target of the request out
    QList<SelectionFormat> m_toAsk; // the formats still to try, best first
    bool m_offersText = false;      // its TARGETS listed a text format
    bool m_inParts = false;         // the answer comes in parts (INCR)
    std::uint32_t m_partsType = 0;  // the type its parts have, once one has come
    QList<QByteArray> m_parts;      // what has come of it so far, in blocks
    qsizetype m_partsSize = 0;      // in bytes
    QTimer m_timeout;
    QElapsedTimer m_sinceTurn; // since the event loop last turned, while parts come
    bool m_turnComing = false;
};

} // namespace ui
