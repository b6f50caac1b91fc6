/*
 * Sends error messages to real message boxes or to a replaceable sink, after errorBoxText has
 * settled their ending. Caption, sink and the list of open boxes are function-local statics shared
 * by all calls. HeldErrors puts its own sink in place while it lives and restores the former one
 * at its end, so nested holders have to end in reverse order.
 */
#include "app/ErrorBox.h"

#include "app/AppTexts.h"

#include <QApplication>
#include <QList>
#include <QMessageBox>
#include <QPointer>

#include <memory>

namespace app {
namespace {

std::string& captionText()
{
    static std::string caption;
    return caption;
}

QMessageBox* newBox(const std::string& caption, const std::string& text, QWidget* parent)
{
    return new QMessageBox(QMessageBox::Critical, QString::fromLatin1(caption), QString::fromLatin1(text),
                           QMessageBox::Ok, parent);
}

void showModalBox(const std::string& caption, const std::string& text)
{
    // exec() runs a nested event loop until the box is dismissed, and only then does the pointer
    // delete it.
    const std::unique_ptr<QMessageBox> box(newBox(caption, text, QApplication::activeWindow()));
    box->exec();
}

// A QPointer turns null when its box is deleted, so boxes the user has already closed are skipped
// in the next round.
QList<QPointer<QMessageBox>>& openBoxes()
{
    static QList<QPointer<QMessageBox>> boxes;
    return boxes;
}

void showModelessBoxes(const std::string& caption, const std::vector<std::string>& texts, QWidget* window)
{
    for (const QPointer<QMessageBox>& box : openBoxes())
        if (box)
            box->close();
    openBoxes().clear();
    for (const std::string& text : texts) {
        QMessageBox* box = newBox(caption, text, window);
        // Nobody else deletes these boxes while their window lives; closing one also clears its
        // entry in openBoxes().
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::NonModal);
        box->show();
        box->raise();
        box->activateWindow();
        openBoxes().append(box);
    }
}

// Empty: the real boxes.
ErrorBox::Sink& currentSink()
{
    static ErrorBox::Sink sink;
    return sink;
}

}  // namespace

void ErrorBox::show(std::string_view message)
{
    if (currentSink())
        currentSink()(captionText(), errorBoxText(message));
    else
        showModalBox(captionText(), errorBoxText(message));
}

void ErrorBox::showWithoutWaiting(const std::vector<std::string>& messages, QWidget* window)
{
    std::vector<std::string> texts;
    for (const std::string& message : messages)
        texts.push_back(errorBoxText(message));
    if (currentSink()) {
        for (const std::string& text : texts)
            currentSink()(captionText(), text);
    } else {
        showModelessBoxes(captionText(), texts, window);
    }
}

void ErrorBox::setCaption(std::string caption) { captionText() = std::move(caption); }
const std::string& ErrorBox::caption() { return captionText(); }

ErrorBox::Sink ErrorBox::setSink(Sink sink)
{
    // Taken out before the new sink goes in, so the caller can hand it back later.
    Sink old = std::move(currentSink());
    currentSink() = std::move(sink);
    return old;
}

// The sink captures this, so the object must stay where it is. messages_ is declared before
// previous_ and therefore exists once the sink is installed. Held texts already have their ending;
// showing them again adds no second stop, as "." does not sort above itself.
HeldErrors::HeldErrors()
    : previous_(ErrorBox::setSink([this](const std::string&, const std::string& text) { messages_.push_back(text); }))
{
}

HeldErrors::~HeldErrors()
{
    ErrorBox::setSink(std::move(previous_));
}

}  // namespace app
