// Renders the application icon at the desktop's icon sizes from the scalable
// mark, into packaging/linux/icons/hicolor/<size>x<size>/apps/. Run by hand
// through render_icons.sh when the mark changes; the PNGs are committed.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

namespace {

const int sizes[] = {16, 22, 24, 32, 48, 64, 128, 256, 512};
const char* const iconName = "io.github.fenro.Fenro.png";

}  // namespace

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: render_icons MARK.svg HICOLOR_DIR\n");
        return 2;
    }
    QSvgRenderer mark(QString::fromLocal8Bit(argv[1]));
    if (!mark.isValid()) {
        std::fprintf(stderr, "render_icons: %s is not a readable SVG\n", argv[1]);
        return 1;
    }
    const QDir hicolor(QString::fromLocal8Bit(argv[2]));
    for (const int size : sizes) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        mark.render(&painter);
        painter.end();
        const QString folder = QStringLiteral("%1x%1/apps").arg(size);
        if (!hicolor.mkpath(folder) || !image.save(hicolor.filePath(folder + '/' + iconName))) {
            std::fprintf(stderr, "render_icons: cannot write the %d px icon\n", size);
            return 1;
        }
    }
    return 0;
}
