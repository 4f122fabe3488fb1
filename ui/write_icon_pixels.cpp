// write_icon_pixels OUTPUT PNG...: writes the C++ source of ui::iconPixels()
// (ui/icon_pixels.h) with the grey levels of each PNG, an icon of one size
// each, in the order given. Run by the build; fails on a PNG that cannot be
// read, is not square or is not grey, as the window would then show other
// pixels than the desktop's theme.

#include <QFile>
#include <QImage>
#include <QString>
#include <QTextStream>

#include <cstdio>

int main(int argc, char* argv[]) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: write_icon_pixels OUTPUT PNG...\n");
        return 2;
    }
    QString source;
    QTextStream out(&source);
    out << "// Written by write_icon_pixels from the icon's PNGs: do not edit.\n"
           "#include \"ui/icon_pixels.h\"\n\n"
           "namespace ui {\nnamespace {\n";
    QString table;
    for (int i = 2; i < argc; ++i) {
        const QImage image(QString::fromLocal8Bit(argv[i]));
        if (image.isNull() || image.width() != image.height() || !image.isGrayscale()) {
            std::fprintf(stderr, "write_icon_pixels: %s is no square grey image\n", argv[i]);
            return 1;
        }
        const QImage greys = image.convertToFormat(QImage::Format_Grayscale8);
        const int size = greys.width();
        out << "constexpr std::uint8_t greys" << size << "[] = {";
        for (int y = 0; y < size; ++y) {
            const uchar* row = greys.constScanLine(y);
            for (int x = 0; x < size; ++x)
                out << ((x % 16 == 0) ? "\n    " : " ") << row[x] << ",";
        }
        out << "\n};\n";
        table += QStringLiteral("    {%1, greys%1},\n").arg(size);
    }
    out << "constexpr IconPixels sizes[] = {\n"
        << table << "};\n} // namespace\n\n"
        << "std::span<const IconPixels> iconPixels() {\n    return sizes;\n}\n\n"
        << "} // namespace ui\n";
    out.flush();

    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(source.toUtf8()) < 0) {
        std::fprintf(stderr, "write_icon_pixels: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
