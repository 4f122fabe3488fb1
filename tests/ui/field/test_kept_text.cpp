// A kept stretch of the field's text (KeptText, what the clipboard offers of
// it) against a copy made when it was kept, through seeded random sessions of
// edits, undo, redo and new texts, then the text going away.

#include "ui/field/field_text.h"
#include "ui/field/kept_text.h"

#include <QTest>

#include <array>
#include <memory>
#include <random>

using ui::FieldText;
using ui::KeptText;

namespace {

struct Kept {
    std::unique_ptr<KeptText> kept;
    QString copy; // what it held when kept
};

} // namespace

class TestKeptText : public QObject {
    Q_OBJECT

private slots:
    void keepsWhatItWasGiven_data();
    void keepsWhatItWasGiven();
};

void TestKeptText::keepsWhatItWasGiven_data() {
    QTest::addColumn<quint64>("seed");
    QTest::addColumn<int>("length"); // of the first text
    QTest::addColumn<int>("edits");
    for (quint64 seed = 1; seed <= 12; ++seed)
        QTest::addRow("seed %llu", seed) << seed << int(seed % 3 == 0 ? 20000 : 60) << 3000;
}

void TestKeptText::keepsWhatItWasGiven() {
    QFETCH(quint64, seed);
    QFETCH(int, length);
    QFETCH(int, edits);

    std::mt19937_64 random(seed);
    const auto below = [&random](qsizetype n) {
        return std::uniform_int_distribution<qsizetype>(0, n - 1)(random);
    };
    const auto someText = [&](qsizetype most) {
        QString text;
        const qsizetype n = below(most) + 1;
        for (qsizetype i = 0; i < n; ++i)
            text += below(12) == 0 ? QChar(u'\n') : QChar(char16_t(u'0' + below(10)));
        return text;
    };
    auto text = std::make_unique<FieldText>();
    text->setText(someText(length));
    std::array<Kept, 3> kept;
    kept[0] = {std::make_unique<KeptText>(*text, 0, text->size()), text->toString()};
    const auto check = [&](int edit) {
        qsizetype reading = 0;
        for (const Kept& one : kept) {
            if (!one.kept)
                continue;
            QVERIFY2(one.kept->toString() == one.copy, qPrintable(QString::number(edit)));
            QVERIFY(one.kept->pieces() <= KeptText::kMaxPieces);
            reading += one.kept->readsTheField() ? 1 : 0;
        }
        if (text)
            QCOMPARE(text->keptCount(), reading);
    };

    for (int edit = 0; edit < edits; ++edit) {
        const qsizetype size = text->size();
        const qsizetype start = below(size + 1);
        // Mostly short edits, now and then one over much of the text.
        const qsizetype stop =
            std::min(size, start + (below(8) == 0 ? below(size + 1) : below(4)));
        switch (below(10)) {
        case 0: {
            // The first is kept all along, over the whole first text.
            Kept& one = kept[std::size_t(1 + below(qsizetype(kept.size()) - 1))];
            one.kept = std::make_unique<KeptText>(*text, start, stop);
            one.copy = text->mid(start, stop - start);
            break;
        }
        case 1:
            text->undo();
            break;
        case 2:
            text->redo();
            break;
        case 3:
            if (below(20) == 0)
                text->setText(someText(length));
            else
                text->replace(start, stop, someText(3), FieldText::Edit::Paste);
            break;
        case 4:
            text->select(start, start);
            text->replace(start, start + (start < size ? 1 : 0), {}, FieldText::Edit::Delete);
            break;
        case 5:
            text->replace(start, start, QString(QChar(char16_t(u'0' + below(10)))), FieldText::Edit::Typing);
            break;
        case 6:
            text->replace(start, stop, {}, FieldText::Edit::Command);
            break;
        default:
            text->replace(start, stop, someText(2), FieldText::Edit::Typing);
            break;
        }
        check(edit);
        if (QTest::currentTestFailed())
            return;
    }
    // The text goes away; what was kept stays.
    text.reset();
    check(edits);
    kept = {};
}

QTEST_GUILESS_MAIN(TestKeptText)
#include "test_kept_text.moc"
