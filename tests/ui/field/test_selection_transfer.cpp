// The read of another program's selection against owners that answer well,
// badly or not as asked, behind a server in memory (FakeSelectionServer):
// what comes of each read, and that a read asks nothing more once it ends.

#include "fake_selection_server.h"

#include "ui/field/x11_selection_transfer.h"

#include <QtTest>

#include <map>
#include <memory>

using ui::X11SelectionTransfer;

namespace {

using Outcome = X11SelectionTransfer::Outcome;

// One step of a transfer in parts. Each part carries its own type, so an owner can change type
// midway, which the read must refuse.
struct Part {
    QByteArray type;
    QByteArray bytes;
};

// How an owner answers, by the target asked for.
struct Answer {
    // The type the property is set with. It need not be the target asked for: a request for TEXT
    // may be answered as UTF8_STRING.
    QByteArray type;
    QByteArray bytes;          // or the pattern of a large property
    // Zero or more chooses the large property; -1 leaves `bytes` to be sent once, as it stands.
    qsizetype largeSize = -1;  // a property this long, made of `bytes` over and over
    QList<Part> parts;         // sent in parts (INCR), each once the last is taken
    quint32 announced = 0;     // the size its INCR announces
    QByteArray endType;        // of the empty part that ends them (else the last's)
    // Checked first when a request is answered, so it wins over `largeSize` and `missing`.
    bool inParts = false;
    bool missing = false;      // named in the notification, never set
};

// As it stands, an owner lists UTF8_STRING among its targets but refuses it, since `answers` is
// empty. Each test row changes only what it is about.
struct Owner {
    bool knowsTargets = true;
    QList<QByteArray> offered{"UTF8_STRING"};
    // Keyed by target; a target with no entry is refused. A transfer in parts keeps a pointer to
    // its entry, so the map must not change while a read runs.
    std::map<QByteArray, Answer> answers;
    int notifications = 1;     // each answer notified this many times
    bool madeUpNewValues = false; // a NewValue of nothing after each part is taken
    bool foreignNotices = false;  // notifications of other reads before each answer
};

// What one read came to. The starting values of `finished` and `windowLeft` are failing ones, so a
// read that does not end, or does not clean up, cannot pass by default.
struct Result {
    int finished = 0;
    Outcome outcome = Outcome::Nothing;
    QString text;
    qsizetype requestsAfterEnd = 0;
    bool windowLeft = true;
};

// Packs the names as a TARGETS property holds them: 32-bit atoms in the machine's own byte order,
// end to end. Two names give 8 bytes.
QByteArray atomList(FakeSelectionServer& server, const QList<QByteArray>& names) {
    QByteArray list;
    for (const QByteArray& name : names) {
        const std::uint32_t atom = server.atomOf(name);
        list.append(reinterpret_cast<const char*>(&atom), sizeof atom);
    }
    return list;
}

// Reads the selection from `owner`, to the end of what it sends.
Result readFrom(const Owner& owner) {
    // Declared before the transfer that uses its connection, so that it outlives the transfer.
    FakeSelectionServer server;
    const std::uint32_t clipboard = server.atomOf("CLIPBOARD");
    const std::uint32_t incr = server.atomOf("INCR");

    // The transfer in parts under way: its answer and the next part.
    const Answer* sending = nullptr;
    qsizetype next = 0;
    FakeSelectionServer::Notice asked;

    // Notifies the requestor `times` times over. A property of 0 is how a selection owner says no;
    // otherwise the property must be set before this is called.
    const auto answerWith = [&server](const FakeSelectionServer::Notice& request,
                                      std::uint32_t property, int times) {
        for (int i = 0; i < times; ++i)
            server.notify({request.requestor, request.selection, request.target, property});
    };
    server.onRequest = [&](const FakeSelectionServer::Notice& request) {
        // Notifications of other reads, made up by another program, come
        // before there is any answer.
        if (owner.foreignNotices) {
            // Each with the read's property and as a refusal.
            for (const std::uint32_t property : {request.property, 0u}) {
                // Each notice in this loop differs from the real request in just one field: here
                // the window, then the selection, then the target. With two properties each, that
                // makes six, and a read that skips one of those checks takes a wrong answer.
                server.notify({request.requestor + 1, request.selection, request.target, property});
                server.notify(
                    {request.requestor, server.atomOf("SECONDARY"), request.target, property});
                server.notify({request.requestor, request.selection, server.atomOf("TEXT"), property});
            }
            // Here only the property is wrong. It stays out of the loop because a property of 0
            // with the other three fields right would be a true refusal.
            server.notify({request.requestor, request.selection, request.target,
                           server.atomOf("ELSEWHERE")});
        }
        // Answered later, as a program answers: what is under way comes first.
        server.later.push_back([&, request] {
            // This runs after the handler has returned, so `request` is captured by copy, while
            // the state of readFrom is captured by reference.
            const QByteArray target = server.nameOf(request.target);
            if (target == "TARGETS") {
                if (!owner.knowsTargets) {
                    answerWith(request, 0, owner.notifications);
                    return;
                }
                server.setProperty(request.requestor, request.property,
                                   FakeSelectionServer::kAtomType,
                                   atomList(server, QList<QByteArray>{"TARGETS"} + owner.offered));
                answerWith(request, request.property, owner.notifications);
                return;
            }
            const auto found = owner.answers.find(target);
            if (found == owner.answers.end()) {
                answerWith(request, 0, owner.notifications);
                return;
            }
            const Answer& answer = found->second;
            if (answer.inParts) {
                const quint32 announced = answer.announced;
                // The property holds only the announced size, 4 bytes under type INCR. The text
                // starts to flow when the reader deletes this property, which brings control to
                // onDelete.
                server.setProperty(request.requestor, request.property, incr,
                                   QByteArray(reinterpret_cast<const char*>(&announced), 4));
                // Set before the notification goes out, so that the reader's deletion finds the
                // transfer under way.
                sending = &answer;
                next = 0;
                asked = request;
            } else if (answer.largeSize >= 0) {
                server.setLargeProperty(request.requestor, request.property,
                                        server.atomOf(answer.type), answer.largeSize,
                                        answer.bytes);
            } else if (!answer.missing) {
                // When `missing` is set no branch is taken, yet the notification below still names
                // the property.
                server.setProperty(request.requestor, request.property, server.atomOf(answer.type),
                                   answer.bytes);
            }
            answerWith(request, request.property, owner.notifications);
        });
    };
    // Drives the transfer in parts: each deletion by the reader asks for the next one. With parts
    // "5" and "6", deleting the INCR property brings "5", deleting that brings "6", deleting that
    // brings the empty end, and the deletion of the end is ignored.
    server.onDelete = [&](std::uint32_t window, std::uint32_t property) {
        if (sending == nullptr || window != asked.requestor || property != asked.property)
            return;
        // Announces a new value while the property is still gone, as the next part is only queued
        // below. A reader that took this for the empty last part would stop too early.
        if (owner.madeUpNewValues)
            server.change({window, property, true});
        server.later.push_back([&, window, property] {
            // An earlier queued step may have ended the transfer since this one was queued.
            if (sending == nullptr)
                return;
            if (next < sending->parts.size()) {
                const Part& part = sending->parts[next++];
                server.setProperty(window, property, server.atomOf(part.type), part.bytes);
            } else {
                // Copied out before `sending` is cleared, as it is read through that pointer.
                const QByteArray type = !sending->endType.isEmpty() ? sending->endType
                                        : sending->parts.isEmpty() ? QByteArray("UTF8_STRING")
                                                                   : sending->parts.back().type;
                // Cleared before the empty part is set, so that its deletion starts nothing more.
                sending = nullptr;
                server.setProperty(window, property, server.atomOf(type), {});
            }
        });
    };

    Result result;
    {
        X11SelectionTransfer transfer(server.connection(), clipboard);
        // Counts the signals rather than noting that one came, so a read that ends twice shows as
        // 2.
        QObject::connect(&transfer, &X11SelectionTransfer::finished,
                         [&](Outcome outcome, const ui::PastedText& text) {
                             ++result.finished;
                             result.outcome = outcome;
                             result.text = text.toString();
                         });
        // Stays -1 until the read ends. The count is taken while the signal is being sent, so a
        // request made later, even by the code that sent it, counts as one too many.
        qsizetype requestsAtEnd = -1;
        QObject::connect(&transfer, &X11SelectionTransfer::finished,
                         [&] { requestsAtEnd = qsizetype(server.requests.size()); });
        server.run(transfer);
        // A read that waits for what never comes ends at its timeout.
        if (result.finished == 0)
            (void)QTest::qWaitFor([&] { return result.finished > 0; },
                                  X11SelectionTransfer::TimeoutMs + 2000);
        // What comes after the end is not heard, nor answered.
        if (requestsAtEnd >= 0)
            result.requestsAfterEnd = qsizetype(server.requests.size()) - requestsAtEnd;
    }
    // Looked at only after the block above has destroyed the transfer, which must take its window
    // with it.
    result.windowLeft = !server.windows.empty();
    return result;
}

// The digits run 0741852963 and repeat every ten bytes; each 4,093 bytes the run skips one step.
// Byte 4,093 is thus '2', where the plain run would give '1'.
QByteArray pattern(qsizetype size) {
    // Digits with a break now and then, so that a piece read from the wrong
    // place shows.
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char('0' + (i * 7 + i / 4093) % 10);
    return bytes;
}

} // namespace

// Lets Qt Test hold an Owner in a data column. It must stand outside the unnamed namespace and
// before the first use of the column.
Q_DECLARE_METATYPE(Owner)

class TestSelectionTransfer : public QObject {
    Q_OBJECT

private slots:
    void owners_data();
    void owners();
    void textsInOneProperty_data();
    void textsInOneProperty();
};

void TestSelectionTransfer::owners_data() {
    QTest::addColumn<Owner>("owner");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QString>("text");

    // The one string is both the target answered and the type of the property.
    const auto text = [](QByteArray type, QByteArray bytes) {
        Answer answer;
        answer.type = type;
        answer.bytes = std::move(bytes);
        return std::map<QByteArray, Answer>{{type, answer}};
    };
    // The entry is under UTF8_STRING whatever the types of the parts. The default of 2 announced
    // bytes is the true size of "5" and "6" together.
    const auto inParts = [](QList<Part> parts, quint32 announced = 2) {
        Answer answer;
        answer.inParts = true;
        answer.parts = std::move(parts);
        answer.announced = announced;
        return std::map<QByteArray, Answer>{{"UTF8_STRING", answer}};
    };
    Owner plain;
    plain.answers = text("UTF8_STRING", "5\xc2\xb2");
    QTest::newRow("answers as asked") << plain << Outcome::Text << QStringLiteral("5²");

    Owner twice = plain;
    twice.notifications = 2;
    QTest::newRow("notifies each answer twice") << twice << Outcome::Text << QStringLiteral("5²");

    // The second refusal of TARGETS can arrive once the text has been asked for, and must not be
    // taken as a refusal of the text.
    Owner twiceRefusing = twice;
    twiceRefusing.knowsTargets = false;
    QTest::newRow("refuses TARGETS twice, then answers")
        << twiceRefusing << Outcome::Text << QStringLiteral("5²");

    Owner refusingTwice;
    refusingTwice.offered = {"UTF8_STRING", "STRING"};
    refusingTwice.answers = text("STRING", "5\xb2");
    refusingTwice.notifications = 2;
    QTest::newRow("refuses UTF8_STRING twice, then answers STRING")
        << refusingTwice << Outcome::Text << QStringLiteral("5²");

    Owner foreign = plain;
    foreign.foreignNotices = true;
    QTest::newRow("notifications of other reads come first")
        << foreign << Outcome::Text << QStringLiteral("5²");

    Owner parts;
    parts.answers = inParts({{"UTF8_STRING", "5"}, {"UTF8_STRING", "6"}});
    QTest::newRow("in parts") << parts << Outcome::Text << QStringLiteral("56");

    Owner madeUp = parts;
    madeUp.madeUpNewValues = true;
    QTest::newRow("in parts, a new value of nothing after each part")
        << madeUp << Outcome::Text << QStringLiteral("56");

    Owner partsTwice = parts;
    partsTwice.notifications = 2;
    partsTwice.foreignNotices = true;
    QTest::newRow("in parts, notified twice, among other reads' notifications")
        << partsTwice << Outcome::Text << QStringLiteral("56");

    Owner mixed;
    mixed.answers = inParts({{"UTF8_STRING", "\xc3\xa9"}, {"STRING", "5"}});
    QTest::newRow("in parts of two types") << mixed << Outcome::Failed << QString();

    // The byte E9 is é in Latin-1 but is not UTF-8 by itself, so the text comes out right only if
    // the type of the parts decides, not that of the empty end.
    Owner otherEnd;
    otherEnd.answers = inParts({{"STRING", "\xe9"}, {"STRING", "5"}});
    otherEnd.answers["UTF8_STRING"].endType = "UTF8_STRING";
    QTest::newRow("in Latin-1 parts, the empty last of another type")
        << otherEnd << Outcome::Text << QStringLiteral("é5");

    // Only one byte would follow, so it is the announced size alone that must make the read fail.
    Owner huge;
    huge.answers = inParts({{"UTF8_STRING", "5"}}, 0xffffffffu);
    QTest::newRow("in parts, announcing 4 GiB") << huge << Outcome::Failed << QString();

    Owner tooMuch;
    tooMuch.answers = inParts({{"UTF8_STRING", "5"}}, (256u << 20) + 1);
    QTest::newRow("in parts, announcing a byte past 256 MiB")
        << tooMuch << Outcome::Failed << QString();

    // The slow row: nothing arrives after the notification, so it lasts until the transfer's own
    // timeout.
    Owner missing = plain;
    missing.answers["UTF8_STRING"].missing = true;
    QTest::newRow("names a property it never set: the read times out")
        << missing << Outcome::Failed << QString();

    Owner refusing = plain;
    refusing.answers.clear();
    QTest::newRow("offers text, refuses it") << refusing << Outcome::Failed << QString();

    // Differs from the row above only in refusing TARGETS. An owner that listed text and then
    // refuses it has failed; one that never claimed any simply has none.
    Owner refusingAll = refusing;
    refusingAll.knowsTargets = false;
    QTest::newRow("refuses TARGETS and every text") << refusingAll << Outcome::Nothing << QString();

    Owner noText;
    noText.offered = {"image/png"};
    QTest::newRow("offers no text") << noText << Outcome::Nothing << QString();

    Owner latin1;
    latin1.offered = {"STRING"};
    latin1.answers = text("STRING", "5\xb2");
    QTest::newRow("STRING") << latin1 << Outcome::Text << QStringLiteral("5²");

    Owner asText;
    asText.offered = {"TEXT"};
    // The literal is split because a hex escape takes every hex digit after it: unsplit, the 5
    // would become part of the escape.
    asText.answers = text("TEXT", "\xe9" "5");
    QTest::newRow("TEXT answered as TEXT") << asText << Outcome::Text << QStringLiteral("é5");

    Owner textAsUtf8 = asText;
    textAsUtf8.answers["TEXT"].type = "UTF8_STRING";
    textAsUtf8.answers["TEXT"].bytes = "\xc3\xa9" "5";
    QTest::newRow("TEXT answered as UTF8_STRING")
        << textAsUtf8 << Outcome::Text << QStringLiteral("é5");
}

void TestSelectionTransfer::owners() {
    QFETCH(Owner, owner);
    QFETCH(Outcome, outcome);
    QFETCH(QString, text);

    const Result result = readFrom(owner);
    // Catches both a read that never ended (0) and one that ended twice (2).
    QCOMPARE(result.finished, 1);
    QCOMPARE(result.outcome, outcome);
    QCOMPARE(result.text, text);
    QCOMPARE(result.requestsAfterEnd, 0);
    QVERIFY(!result.windowLeft);
}

void TestSelectionTransfer::textsInOneProperty_data() {
    QTest::addColumn<qsizetype>("size");
    QTest::addColumn<Outcome>("outcome");

    // One GetProperty brings 4 MiB: these take two to four, the last ending
    // at any place in a 32-bit unit.
    QTest::newRow("5 MiB") << (qsizetype{5} << 20) << Outcome::Text;
    // Two full reads leave 3 bytes for the third, which ends inside a 32-bit unit.
    QTest::newRow("8 MiB and 3 bytes") << (qsizetype{8} << 20) + 3 << Outcome::Text;
    QTest::newRow("16 MiB less 1") << (qsizetype{16} << 20) - 1 << Outcome::Text;
    // One byte over the limit, the same limit the rows in parts meet through the announced size.
    QTest::newRow("256 MiB and a byte") << (qsizetype{256} << 20) + 1 << Outcome::Failed;
    QTest::newRow("4 GiB less 4") << qsizetype{0xfffffffc} << Outcome::Failed;
}

void TestSelectionTransfer::textsInOneProperty() {
    QFETCH(qsizetype, size);
    QFETCH(Outcome, outcome);

    // A pattern whose length shares no factor with a read's.
    const QByteArray repeated = pattern(4093);
    Owner owner;
    Answer answer;
    answer.type = "UTF8_STRING";
    answer.bytes = repeated;
    answer.largeSize = size;
    owner.answers = {{"UTF8_STRING", answer}};
    const Result result = readFrom(owner);
    QCOMPARE(result.finished, 1);
    QCOMPARE(result.outcome, outcome);
    if (outcome != Outcome::Text)
        return;
    // Each byte is an ASCII digit, so the text has as many characters as the property has bytes.
    QCOMPARE(result.text.size(), size);
    QByteArray expected(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        expected[i] = repeated[i % repeated.size()];
    QVERIFY(result.text == QString::fromLatin1(expected));
}

// Gives the test an event loop, which the wait for the timeout needs, without a display.
QTEST_GUILESS_MAIN(TestSelectionTransfer)
#include "test_selection_transfer.moc"
