#include "tests/support/foreign_owner.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMimeData>
#include <QtTest>

namespace {

// Whether this program sees a text offered by another program: it does not
// own the selection itself, and the owner lists what it offers. Qt asks
// the owner afresh while the list it knows is empty.
bool foreignOffer(QClipboard::Mode mode) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    const bool own =
        mode == QClipboard::Selection ? clipboard->ownsSelection() : clipboard->ownsClipboard();
    const QMimeData* data = clipboard->mimeData(mode);
    return !own && data != nullptr && !data->formats().isEmpty();
}

} // namespace

ForeignOwner::ForeignOwner(QClipboard::Mode mode, const QString& text)
    : m_mode(mode) {
    QElapsedTimer timer;
    timer.start();
    const QString selection =
        mode == QClipboard::Selection ? QStringLiteral("primary") : QStringLiteral("clipboard");
    // -quiet keeps xclip serving in the foreground until it is killed or
    // another program takes the selection.
    m_xclip.start(QStringLiteral("xclip"), {"-quiet", "-selection", selection, "-i"});
    if (m_xclip.waitForStarted()) {
        m_xclip.write(text.toUtf8());
        m_xclip.closeWriteChannel();
        m_owns = QTest::qWaitFor([mode] { return foreignOffer(mode); }, 5000);
    }
    m_startMs = timer.elapsed();
}

ForeignOwner::~ForeignOwner() {
    goAway();
}

void ForeignOwner::goAway() {
    if (m_xclip.state() == QProcess::NotRunning)
        return;
    m_xclip.kill();
    m_xclip.waitForFinished();
    // Until the window system has told this program, the old offer would
    // pass for the next owner's.
    // Should the news not come, the next paste meets the old offer gone, a
    // case the field handles too.
    if (m_owns)
        (void)QTest::qWaitFor([this] { return !foreignOffer(m_mode); }, 5000);
}
