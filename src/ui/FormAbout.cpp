/*
 * Builds the fixed-size dialog about the program. The left column holds the icon. The right column
 * holds the title, the description, the paths of the settings file and the exchange log folder,
 * and a close button. Every widget is created in the constructor with the dialog as parent, so Qt
 * deletes them together with it. The two paths come from the run's settings object when one is
 * installed, and are otherwise worked out from the executable's own path.
 */
#include "ui/FormAbout.h"
#include "base/Unit_AppInfo.h"
#include "ui/Unit_AppContext.h"
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {
// Copies the base font and then overrides its size and weight. The size is given in pixels, so the
// text keeps the same pixel height inside the fixed-size dialog.
QFont PixelFont(const QFont& base, int pixels, bool bold = false)
{
    QFont f = base;
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}
} // namespace

// The fixed-size hint gives the dialog a non-resizing frame on Windows, and setFixedSize below
// keeps it at one size on every platform.
TfmAbout::TfmAbout(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("fmAbout"));
    setWindowTitle(QStringLiteral("О программе"));
    setFixedSize(437, 311);

    auto icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("imgIcon"));
    // Falls back to the style's information icon when the application has no window icon, so the
    // label always shows a picture.
    QIcon appIcon = QApplication::windowIcon();
    if (appIcon.isNull())
        appIcon = style()->standardIcon(QStyle::SP_MessageBoxInformation);
    icon->setPixmap(appIcon.pixmap(32, 32));
    icon->setFixedSize(32, 32);

    auto label1 = new QLabel(QStringLiteral("АИС VELTA"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    QFont times(QStringLiteral("Times New Roman"));
    label1->setFont(PixelFont(times, 24, true));

    auto label2 = new QLabel(QStringLiteral("Автоматизированная информационная система \n"
                                            "VELTA (подсистема сбора данных)\n"
                                            "  \n"
                                            "Версия 1.02 (от 21.02.2005)"),
                             this);
    label2->setObjectName(QStringLiteral("Label2"));
    label2->setFont(PixelFont(label2->font(), 16));
    label2->setWordWrap(true);
    label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // Where this workstation keeps its own files (portable folder or the home folder).
    QString settingsFile, logFolder;
    // AppInfo() is null until the application installs the settings object; the fallback then
    // works the locations out from the executable's path, so the dialog still has something to
    // show.
    if (TAppInfo* info = AppInfo()) {
        settingsFile = info->FileName();
        logFolder = info->LogFolder();
    } else {
        const TFileLocations where = TFileLocations::For(QCoreApplication::applicationFilePath());
        settingsFile = where.SettingsFile;
        logFolder = where.LogFolder;
    }
    auto lblFiles =
        new QLabel(QStringLiteral("Файл настроек:\n%1\nПапка журнала обмена:\n%2").arg(settingsFile, logFolder), this);
    lblFiles->setObjectName(QStringLiteral("lblFiles"));
    lblFiles->setWordWrap(true);
    // Selectable so the operator can copy a path out of the dialog.
    lblFiles->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblFiles->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto btnClose = new QPushButton(QStringLiteral("Закрыть"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);

    auto right = new QVBoxLayout;
    right->addWidget(label1);
    // Stretch factor 1 gives the description all the spare height, which pushes the paths and the
    // button to the bottom.
    right->addWidget(label2, 1);
    right->addWidget(lblFiles);
    auto buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnClose);
    right->addLayout(buttons);

    auto iconColumn = new QVBoxLayout;
    iconColumn->addWidget(icon);
    iconColumn->addStretch();

    // Constructing the layout with this installs it on the dialog, and the nested layouts become
    // its children.
    auto main = new QHBoxLayout(this);
    main->setContentsMargins(5, 5, 5, 5);
    main->setSpacing(13);
    main->addLayout(iconColumn);
    main->addLayout(right, 1);
}
