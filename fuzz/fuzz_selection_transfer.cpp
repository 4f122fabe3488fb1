// Fuzzes the read of another program's selection (ui::X11SelectionTransfer)
// behind an X server in memory (FakeSelectionServer). The input's head makes
// an owner: whether it knows TARGETS, which formats it offers and which it
// answers, with what type, and its text, sent in one property (up to 8 MiB,
// so that it takes more than one GetProperty), or in parts of a given size,
// all of one type or (an owner breaking the protocol) changing type. The rest
// of the input is a schedule: each byte either lets the next event reach the
// read (or, with none waiting, the owner do its next piece of work), or makes
// up an event the read must not heed: a second notification of an answer
// already given, notifications of another requestor, selection, target or
// property, a new value or a deletion of its property that did not happen,
// a change of another property or window. Whatever the schedule, the read
// must end once, with what the owner's text reads as, or failed where its
// parts changed type or it refused every text format it offered, or with
// nothing where it offered none; and it must ask nothing once it has ended.

#include "fake_selection_server.h"

#include "ui/field/selection_text.h"
#include "ui/field/x11_selection_transfer.h"

#include <QCoreApplication>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

namespace {

using ui::SelectionFormat;
using ui::X11SelectionTransfer;
using Outcome = X11SelectionTransfer::Outcome;

struct Input {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
    std::uint8_t next() { return at < size ? data[at++] : 0; }
};

struct OwnerPlan {
    bool knowsTargets = true;
    unsigned offered = 0;  // by kSelectionFormats
    unsigned answered = 0; // by kSelectionFormats
    int typeChoice = 0;
    bool inParts = false;
    bool large = false;
    bool mixedTypes = false;
    std::size_t partSize = 1;
    QByteArray text;
    qsizetype largeSize = 0;
};

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "selection transfer: %s\n", what);
    std::abort();
}

QByteArray name(SelectionFormat format) {
    return ui::selectionFormatName(format).toByteArray();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static int argc = 1;
    static char program[] = "fuzz_selection_transfer";
    static char* argv[] = {program, nullptr};
    static QCoreApplication application(argc, argv);

    Input input{data, size};
    OwnerPlan plan;
    const std::uint8_t flags = input.next();
    plan.knowsTargets = (flags & 1) == 0;
    plan.inParts = flags & 2;
    // A large text is slow to check: one input in eight of those in one
    // property.
    plan.large = !plan.inParts && (flags & 0x1c) == 0x1c;
    plan.mixedTypes = plan.inParts && (flags & 8);
    plan.typeChoice = flags >> 5;
    plan.offered = input.next() & 0x1f;
    plan.answered = input.next() & 0x1f;
    plan.partSize = std::size_t(input.next() % 64) + 1;
    const std::uint8_t sizeLow = input.next();
    const std::uint8_t sizeHigh = input.next();
    const std::size_t textLength = input.next() % 64;
    for (std::size_t i = 0; i < textLength; ++i)
        plan.text.append(char(input.next()));
    if (plan.large) {
        if (plan.text.isEmpty())
            plan.text = "5";
        // From just under one GetProperty's 4 MiB to twice that.
        plan.largeSize = (qsizetype{4} << 20) - 64 + qsizetype{sizeHigh} * 16384 + sizeLow;
    } else if (plan.inParts) {
        // A text of up to 64 kB, in parts.
        const qsizetype length = qsizetype{sizeHigh % 4} * 16384 + sizeLow;
        if (!plan.text.isEmpty() && length > plan.text.size()) {
            QByteArray repeated;
            while (repeated.size() < length)
                repeated += plan.text;
            plan.text = repeated.left(length);
        }
    }

    // The formats in the order the read must ask for them, and what comes.
    std::vector<SelectionFormat> asked;
    if (plan.knowsTargets) {
        for (std::size_t i = 0; i < ui::kSelectionFormats.size(); ++i) {
            if (plan.offered & (1u << i))
                asked.push_back(ui::kSelectionFormats[i]);
        }
    } else {
        asked = {SelectionFormat::Utf8String, SelectionFormat::Latin1};
    }
    std::optional<SelectionFormat> given;
    for (const SelectionFormat format : asked) {
        if (plan.answered & (1u << std::size_t(format))) {
            given = format;
            break;
        }
    }

    FakeSelectionServer server;
    const std::uint32_t clipboard = server.atomOf("CLIPBOARD");
    const std::uint32_t incr = server.atomOf("INCR");
    const std::uint32_t targets = server.atomOf("TARGETS");
    // The type the owner answers with, and how the read must take it.
    const auto typeOf = [&](SelectionFormat format) -> QByteArray {
        switch (plan.typeChoice) {
        case 5:
            return "STRING";
        case 6:
            return "UTF8_STRING";
        case 7:
            return "C_STRING"; // no text format: read as what was asked for
        default:
            return name(format);
        }
    };
    const auto readAs = [&](SelectionFormat format) {
        return ui::selectionFormatNamed(typeOf(format)).value_or(format);
    };

    // The owner's state: the notifications it sent, the transfer in parts.
    std::vector<FakeSelectionServer::Notice> sent;
    FakeSelectionServer::Notice partsTo;
    qsizetype partsAt = -1; // where in the text the next part starts; -1: none under way
    QByteArray partsType;
    bool ended = false;

    server.onRequest = [&](const FakeSelectionServer::Notice& request) {
        if (ended)
            fail("asked the owner after it ended");
        server.later.push_back([&, request] {
            FakeSelectionServer::Notice answer = request;
            if (request.target == targets) {
                if (plan.knowsTargets) {
                    QByteArray list;
                    for (std::size_t i = 0; i < ui::kSelectionFormats.size(); ++i) {
                        if (plan.offered & (1u << i)) {
                            const std::uint32_t atom = server.atomOf(name(ui::kSelectionFormats[i]));
                            list.append(reinterpret_cast<const char*>(&atom), sizeof atom);
                        }
                    }
                    server.setProperty(request.requestor, request.property,
                                       FakeSelectionServer::kAtomType, list);
                } else {
                    answer.property = 0;
                }
                server.notify(answer);
                sent.push_back(answer);
                return;
            }
            const auto format = ui::selectionFormatNamed(server.nameOf(request.target));
            if (!format || !(plan.answered & (1u << std::size_t(*format)))) {
                answer.property = 0;
            } else if (plan.inParts) {
                const std::uint32_t announced = std::uint32_t(plan.text.size());
                server.setProperty(request.requestor, request.property, incr,
                                   QByteArray(reinterpret_cast<const char*>(&announced), 4));
                partsTo = request;
                partsAt = 0;
                partsType = typeOf(*format);
            } else if (plan.large) {
                server.setLargeProperty(request.requestor, request.property,
                                        server.atomOf(typeOf(*format)), plan.largeSize, plan.text);
            } else {
                server.setProperty(request.requestor, request.property,
                                   server.atomOf(typeOf(*format)), plan.text);
            }
            server.notify(answer);
            sent.push_back(answer);
        });
    };
    server.onDelete = [&](std::uint32_t window, std::uint32_t property) {
        if (partsAt < 0 || window != partsTo.requestor || property != partsTo.property)
            return;
        server.later.push_back([&, window, property] {
            if (partsAt < 0)
                return;
            const QByteArray part = plan.text.mid(partsAt, qsizetype(plan.partSize));
            // The second part of an owner that changes type is of another.
            QByteArray type = partsType;
            if (plan.mixedTypes && partsAt > 0 && !part.isEmpty())
                type = type == "STRING" ? "UTF8_STRING" : "STRING";
            server.setProperty(window, property, server.atomOf(type), part);
            partsAt = part.isEmpty() ? -1 : partsAt + part.size();
        });
    };

    Outcome outcome = Outcome::Nothing;
    QString text;
    int finished = 0;
    {
        X11SelectionTransfer transfer(server.connection(), clipboard);
        QObject::connect(&transfer, &X11SelectionTransfer::finished,
                         [&](Outcome how, const ui::PastedText& what) {
                             ++finished;
                             outcome = how;
                             text = what.toString();
                             ended = true;
                         });
        const std::uint32_t window = server.windows.empty() ? 0 : server.windows.front();
        const std::uint32_t property = server.atomOf("FIVECHARTS_SELECTION");
        while (input.at < input.size) {
            const std::uint8_t step = input.next();
            const std::uint8_t pick = input.next();
            const FakeSelectionServer::Notice now =
                server.requests.empty() ? FakeSelectionServer::Notice{window, clipboard, 0, property}
                                        : server.requests.back();
            switch (step % 12) {
            case 0:
                if (!sent.empty()) // a notification sent again
                    server.notify(sent[pick % sent.size()]);
                break;
            case 1: // with the read's property, or refusing
                server.notify({window + 1 + pick % 2, now.selection, now.target,
                               pick & 4 ? 0 : now.property});
                break;
            case 2:
                server.notify({window, pick % 2 ? FakeSelectionServer::kPrimary : clipboard + 1,
                               now.target, pick & 4 ? 0 : now.property});
                break;
            case 3: { // another target: one asked before or after
                const std::uint32_t other =
                    pick % 3 == 0 ? targets : server.atomOf(name(ui::kSelectionFormats[pick % 5]));
                // A refusal made up for a target still to be asked for would
                // be the owner's own: only TARGETS, once past it.
                const bool refusal = pick & 4 && other == targets;
                if (other != now.target)
                    server.notify({window, now.selection, other, refusal ? 0 : now.property});
                break;
            }
            case 4:
                server.notify({window, now.selection, now.target, property + 1 + pick % 3u});
                break;
            case 5:
                server.change({window, property, true});
                break;
            case 6:
                server.change({window, property, false});
                break;
            case 7:
                server.change({pick % 2 ? window + 1 : window, property + (pick % 2 ? 0 : 1u),
                               true});
                break;
            default:
                server.run(transfer, 1 + pick % 4);
                break;
            }
        }
        server.run(transfer);
        if (finished != 1)
            fail(finished == 0 ? "the read never ended" : "the read ended more than once");
    }
    if (!server.windows.empty())
        fail("the read's window was left");

    // What it must have come to.
    // An owner that offered text and refused it all failed.
    Outcome expected = plan.knowsTargets && !asked.empty() ? Outcome::Failed : Outcome::Nothing;
    QString expectedText;
    if (given) {
        QByteArray bytes = plan.text;
        if (plan.large) {
            bytes = plan.text.repeated(plan.largeSize / plan.text.size() + 1);
            bytes.truncate(plan.largeSize);
        }
        if (plan.mixedTypes && plan.text.size() > qsizetype(plan.partSize)) {
            expected = Outcome::Failed;
        } else {
            expected = Outcome::Text;
            expectedText = ui::selectionText(readAs(*given), bytes);
        }
    }
    if (outcome != expected) {
        std::fprintf(stderr, "outcome %d, expected %d\n", int(outcome), int(expected));
        fail("the read came to another outcome");
    }
    if (text != expectedText)
        fail("the text is not the owner's");
    return 0;
}
