// screen_grab OUT.png [X Y W H]: saves what the X server shows (the whole
// screen, or the given rectangle of it) as a PNG. scripts/screenshot.sh uses
// it to take the README's picture of the real window.

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <cstdio>

int main(int argc, char* argv[]) {
    QGuiApplication application(argc, argv);
    const QStringList args = QGuiApplication::arguments();
    if (args.size() != 2 && args.size() != 6) {
        std::fputs("usage: screen_grab OUT.png [X Y W H]\n", stderr);
        return 2;
    }
    int x = 0, y = 0, w = -1, h = -1;
    if (args.size() == 6) {
        x = args[2].toInt();
        y = args[3].toInt();
        w = args[4].toInt();
        h = args[5].toInt();
    }
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0, x, y, w, h);
    return shot.save(args[1], "PNG") ? 0 : 1;
}
