#include "ui/Widget_DialogPresenter.h"
#include "ui/Widget_FocusReturn.h"
#include <QApplication>
#include <QFileDialog>
#include <QMap>
#include <QMessageBox>
#include <QPushButton>

namespace {
QMessageBox::Icon IconOf(TBoxType type)
{
    switch (type) {
    case TBoxType::Error:
        return QMessageBox::Critical;
    case TBoxType::Warning:
        return QMessageBox::Warning;
    case TBoxType::Information:
        return QMessageBox::Information;
    case TBoxType::Confirmation:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

struct TButtonInfo {
    int button;
    QMessageBox::ButtonRole role;
    const char* caption;
    char32_t letter; // answers the box when pressed alone (the box's own rule for shortcuts)
};

// The captions are set here because the toolkit's own would stay English without a
// translation catalogue, and every box of the program speaks Russian.
const TButtonInfo kButtons[] = {
    {TButton::OK, QMessageBox::AcceptRole, "OK", 0},
    {TButton::Yes, QMessageBox::YesRole, "Да", U'Д'},
    {TButton::No, QMessageBox::NoRole, "Нет", U'Н'},
    {TButton::Cancel, QMessageBox::RejectRole, "Отмена", 0},
};

// Under a window manager the window beneath may not be active yet when a box follows a
// closed window at once; the box still belongs to the window the operator works in.
QWidget* DialogParent()
{
    return TFocusReturn::WorkingWindow();
}
} // namespace

QString MessageLines(const QString& text)
{
    QString s = text;
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

int TWidgetDialogPresenter::Message(const TDialogRequest& request, int defaultButton)
{
    QMessageBox box(IconOf(request.type), request.title, MessageLines(request.text), QMessageBox::NoButton,
                    DialogParent());
    box.setTextFormat(Qt::PlainText);
    int buttons = request.buttons ? request.buttons : int(TButton::OK);
    QAbstractButton* escape = nullptr;
    QMap<QAbstractButton*, int> codes;
    for (const TButtonInfo& b : kButtons) {
        if (!(buttons & b.button))
            continue;
        QPushButton* pb = box.addButton(QString::fromUtf8(b.caption), b.role);
        // A keyboard answer that does not depend on which button Enter presses: Д is «Да»,
        // Н is «Нет», whatever the default.
        if (b.letter)
            pb->setShortcut(QKeySequence(int(b.letter)));
        codes.insert(pb, b.button);
        if (b.button == defaultButton)
            box.setDefaultButton(pb);
        // Esc answers Cancel, else No, else the only button there is.
        if (b.button == TButton::Cancel || (b.button == TButton::No && !(buttons & TButton::Cancel)) || !escape)
            escape = pb;
    }
    box.setEscapeButton(escape);
    box.exec();
    return codes.value(box.clickedButton(), codes.value(escape, defaultButton));
}

QString TWidgetDialogPresenter::BrowseFolder(const TDialogRequest& request)
{
    return QFileDialog::getExistingDirectory(DialogParent(), request.text, request.start, QFileDialog::ShowDirsOnly);
}

QString TWidgetDialogPresenter::OpenFile(const TDialogRequest& request)
{
    return QFileDialog::getOpenFileName(DialogParent(), request.text, request.start, request.filter);
}

QString TWidgetDialogPresenter::SaveFile(const TDialogRequest& request)
{
    return QFileDialog::getSaveFileName(DialogParent(), request.text, request.start, request.filter);
}

void InstallWidgetDialogs()
{
    static TWidgetDialogPresenter presenter;
    TDialogs::SetPresenter(&presenter);
}
