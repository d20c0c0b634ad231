// Draws each toolbar of the editor as a sheet for the README: every button's
// picture at twice its size above its tooltip, ten buttons to a row.
//   toolbar-sheet <folder>    writes main-toolbar.png and mesh-toolbar.png
#include "EditorResources.h"
#include "platform/mfc/ResourceImages.h"
#include "platform/mfc/Resources.h"

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kColumns = 10;
constexpr int kCellWidth = 84;
constexpr int kCellHeight = 84;
constexpr int kIconSize = 42;
constexpr int kRatio = 2; // the sheet's pixels per point: sharp text and the buttons' 2x pictures

QImage DrawSheet(UINT toolbarId)
{
    const ToolbarResource* toolbar = FindToolbarResource(toolbarId);
    std::vector<UINT> buttons;
    for (UINT id : toolbar->buttons)
        if (id != 0)
            buttons.push_back(id);
    // the strip drawn at twice the sheet's ratio: each button shows at twice its size, sharp
    const QImage strip = ResourcePixmap("BITMAP", toolbarId, 2 * kRatio).toImage();
    const int width = toolbar->buttonWidth * 2 * kRatio, height = toolbar->buttonHeight * 2 * kRatio;
    const int rows = (static_cast<int>(buttons.size()) + kColumns - 1) / kColumns;
    const int columns = std::min(kColumns, static_cast<int>(buttons.size()));
    QImage sheet(QSize(columns * kCellWidth, rows * kCellHeight) * kRatio, QImage::Format_ARGB32_Premultiplied);
    sheet.setDevicePixelRatio(kRatio);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(QFont("Liberation Sans", 7));
    painter.setPen(QColor(0x34, 0x40, 0x4c));
    for (int i = 0; i < static_cast<int>(buttons.size()); ++i) {
        const QPoint cell((i % kColumns) * kCellWidth, (i / kColumns) * kCellHeight);
        QImage picture = strip.copy(i * width, 0, width, height);
        picture.setDevicePixelRatio(kRatio);
        painter.drawImage(QPoint(cell.x() + (kCellWidth - kIconSize) / 2, cell.y() + 4), picture);
        painter.drawText(QRect(cell.x() + 2, cell.y() + kIconSize + 6, kCellWidth - 4, kCellHeight - kIconSize - 6),
                         Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, QString::fromUtf8(CommandTooltip(buttons[i])));
    }
    return sheet;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: toolbar-sheet <folder>\n");
        return 2;
    }
    QApplication application(argc, argv);
    SetResourceModule(&EditorResources());
    const std::string folder = argv[1];
    for (auto [id, name] : {std::pair{128u, "main-toolbar.png"}, {145u, "mesh-toolbar.png"}}) {
        const std::string file = folder + "/" + name;
        if (!DrawSheet(id).save(QString::fromStdString(file))) {
            std::fprintf(stderr, "toolbar-sheet: cannot write %s\n", file.c_str());
            return 1;
        }
    }
    return 0;
}
