#include "app/ErrorBox.h"

#include "app/AppTexts.h"

#include <QApplication>
#include <QMessageBox>

namespace app {
namespace {

std::string& captionText()
{
    static std::string caption;
    return caption;
}

void showModalBox(const std::string& caption, const std::string& text)
{
    QMessageBox box(QMessageBox::Critical, QString::fromLatin1(caption), QString::fromLatin1(text),
                    QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

ErrorBox::Sink& currentSink()
{
    static ErrorBox::Sink sink = showModalBox;
    return sink;
}

}  // namespace

void ErrorBox::show(std::string_view message)
{
    currentSink()(captionText(), errorBoxText(message));
}

void ErrorBox::setCaption(std::string caption) { captionText() = std::move(caption); }
const std::string& ErrorBox::caption() { return captionText(); }

ErrorBox::Sink ErrorBox::setSink(Sink sink)
{
    Sink old = std::move(currentSink());
    currentSink() = std::move(sink);
    return old;
}

}  // namespace app
