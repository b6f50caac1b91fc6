// Text as the platform draws it, run on the offscreen platform and, on Windows, on the Windows
// platform with the system's own style and font engine on a display of its own (see the
// CMakeLists), at 96 and 144 dots per inch: what is typed into a dialog's field shows in it, and a
// hex row of 16 bytes fits a client's pane at the window's smallest size.
#include "app/Application.h"
#include "app/DisplayScale.h"
#include "app/TcpSrvForm.h"
#include "panes/LogPane.h"
#include "sending/SendDialogs.h"
#include "server/RulesDialog.h"

#include <QApplication>
#include <QFontInfo>
#include <QLineEdit>
#include <QPointer>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <functional>

namespace {

// Pixels of the field in its palette's text colour, or near it (the edges of antialiased glyphs
// are lighter).
int textColouredPixels(QLineEdit* field)
{
    const QImage image = field->grab().toImage();
    const QColor text = field->palette().color(QPalette::Text);
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - text.red()) + std::abs(c.green() - text.green()) + std::abs(c.blue() - text.blue()) < 96)
                ++count;
        }
    }
    return count;
}

// "time" at the dialogs' size darkens a few dozen pixels, in any face; a field that draws no text
// darkens none (and its frame, lit by the focus, fewer than before).
constexpr int kTypedPixels = 12;

// Types into the field, emptied first, and says what it shows when it does not show the text.
QString typingShows(QLineEdit* field, const QString& typed)
{
    field->setFocus(Qt::OtherFocusReason);
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    const int empty = textColouredPixels(field);
    QTest::keyClicks(field, typed);
    const int shown = textColouredPixels(field);
    if (field->text() != typed || shown < empty + kTypedPixels)
        return QString("%1 in %2 (%3): %4 pixels of its text colour, %5 while empty")
            .arg(field->text(), QFontInfo(field->font()).family(), field->window()->windowTitle())
            .arg(shown)
            .arg(empty);
    return {};
}

// Runs `check` on the modal dialog `ask` opens, then cancels it.
void onTheDialogOf(const std::function<void()>& ask, const std::function<void(QWidget*)>& check)
{
    bool checked = false;
    QTimer::singleShot(0, [&] {
        QPointer<QWidget> dialog = QApplication::activeModalWidget();
        QTRY_VERIFY(dialog != nullptr && dialog->isVisible());
        check(dialog);
        checked = true;
        QMetaObject::invokeMethod(dialog, "reject");
    });
    ask();
    QVERIFY(checked);
}

}  // namespace

class TestDrawnText : public QObject {
    Q_OBJECT

private slots:
    void rulesDialogFieldsShowWhatIsTyped()
    {
        server::RulesDialog dialog({});
        dialog.addRule();
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QList<QLineEdit*> fields = dialog.findChildren<QLineEdit*>();
        QCOMPARE(fields.size(), 2);
        for (QLineEdit* field : fields)
            QCOMPARE(typingShows(field, "time"), QString());
    }

    void numberDialogsShowWhatIsTyped()
    {
        const sending::SendAskers askers = sending::dialogAskers();
        int fields = 0;
        const auto everyField = [&fields](QWidget* dialog) {
            QVERIFY(QTest::qWaitForWindowExposed(dialog));
            for (QSpinBox* box : dialog->findChildren<QSpinBox*>()) {
                ++fields;
                QCOMPARE(typingShows(box->findChild<QLineEdit*>(), "250"), QString());
            }
        };
        onTheDialogOf([&] { askers.repeat(nullptr); }, everyField);
        onTheDialogOf([&] { askers.datagrams(nullptr); }, everyField);
        QCOMPARE(fields, 4);
    }

    void hexRowFitsAClientPaneAtTheSmallestWindow()
    {
        TTcpSrvForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.size(), QSize(qRound(545 * app::layoutScale()), qRound(568 * app::layoutScale())));
        for (panes::LogPane* pane : {form.mClient1, form.mClient2}) {
            pane->setHexView(true);
            // The widest row: 16 bytes, each of the widest glyphs in its character column.
            const std::string bytes = "WWWWWWWWMMMMMMMM";
            pane->appendEntry({bytes, true, {}, bytes}, true);
            pane->flush();
            QVERIFY2(pane->rowCount() == 1, qPrintable(pane->objectName() + " wraps: " + pane->text()));
        }
    }
};

// The program's own start: the scale is prepared before the application object exists.
int main(int argc, char* argv[])
{
    app::prepareDisplayScale();
    QApplication application(argc, argv);
    app::configureApplication(application);
    app::applyDisplayScaleToFont();
    TestDrawnText test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_drawn_text.moc"
