// The window at a screen setting other than 96 dots per inch, run at several settings (see the
// CMakeLists): every control lies inside its container and scales with its text, edges that meet
// in the layout still meet, captions keep clear of their fields, the device pixel ratio stays
// whole, and the whole window lies on the screen, at a smaller scale where the asked one would
// not fit. Each run names the scale it expects (VORNIC_EXPECTED_SCALE: device pixels for each
// pixel at 96 dots per inch).
#include "app/Application.h"
#include "app/DisplayScale.h"
#include "app/TcpSrvForm.h"
#include "app/ErrorBox.h"
#include "panes/LogPane.h"
#include "sending/SendDialogs.h"
#include "sending/SendField.h"
#include "server/RulesDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QStyleOptionButton>
#include <QScreen>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>

class TestScaledLayout : public QObject {
    Q_OBJECT

    std::unique_ptr<TTcpSrvForm> form;

    QRect at(const char* name) const
    {
        auto* w = form->findChild<QWidget*>(QString::fromLatin1(name));
        return w != nullptr ? w->geometry() : QRect();
    }

    static double expectedScale() { return qEnvironmentVariable("VORNIC_EXPECTED_SCALE").toDouble(); }

    // The face a widget's text is drawn in, as the user sees it: family and height in pixels.
    static QString faceOf(const QWidget* widget)
    {
        const QFontInfo info(widget->font());
        return QString("%1 %2 px").arg(info.family()).arg(info.pixelSize());
    }
    // Every widget of a window (itself, its children) whose face is not `face`, by class and name.
    static QStringList otherFaces(const QWidget* window, const QString& face)
    {
        QStringList others;
        QList<const QWidget*> all{window};
        for (const QWidget* child : window->findChildren<QWidget*>())
            all << child;
        for (const QWidget* w : all)
            if (faceOf(w) != face)
                others << QString("%1 %2: %3").arg(w->metaObject()->className(), w->objectName(), faceOf(w));
        return others;
    }
    // What the call brings up as a modal window, which is then closed: its widgets not in `face`,
    // or a note that none came.
    static QStringList otherFacesOfModal(const std::function<void()>& call, const QString& face)
    {
        QStringList others{"<no window came up>"};
        QTimer look;
        look.setInterval(10);
        QObject::connect(&look, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr || !modal->isVisible())
                return;
            look.stop();
            others = otherFaces(modal, face);
            modal->close();
        });
        look.start();
        call();
        return others;
    }

private slots:
    void init()
    {
        form = std::make_unique<TTcpSrvForm>();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }
    void cleanup() { form.reset(); }

    void scaleIsTheSettingsOne()
    {
        const double expected = expectedScale();
        QVERIFY(expected >= 1.0);
        const qreal ratio = form->devicePixelRatioF();
        QCOMPARE(ratio, qreal(qRound(ratio)));
        QCOMPARE(app::layoutScale() * ratio, expected);
        QCOMPARE(form->size() * ratio, QSize(qRound(545 * expected), qRound(568 * expected)));
    }

    void everyControlLiesInsideItsContainer()
    {
        int controls = 0;
        for (QWidget* w : form->findChildren<QWidget*>()) {
            // The layout's controls and containers carry its names; Qt's own parts of them
            // (tab bar, viewports, scroll bars) carry none or Qt's.
            if (w->objectName().isEmpty() || w->objectName().startsWith("qt_") || !w->isVisibleTo(form.get()))
                continue;
            ++controls;
            const QWidget* container = w->parentWidget();
            QVERIFY2(container->rect().contains(w->geometry()),
                     qPrintable(QString("%1 %2 outside %3 %4")
                                    .arg(w->objectName())
                                    .arg(QString("%1,%2 %3x%4").arg(w->x()).arg(w->y()).arg(w->width()).arg(w->height()))
                                    .arg(container->objectName())
                                    .arg(QString("%1x%2").arg(container->width()).arg(container->height()))));
        }
        QVERIFY(controls >= 20);  // the "TCP" page's controls at least; the hidden page's are not visible
        form->PageControl1->setCurrentIndex(1);
        for (const char* name : {"Label8", "Label9", "Label11", "txtUDPIP", "txtUDPport", "txtUDPportC", "Button3",
                                 "udpsend", "btSend", "mUDP"}) {
            auto* w = form->findChild<QWidget*>(name);
            QVERIFY2(w->parentWidget()->rect().contains(w->geometry()), name);
        }
        // The "Serial" page's, every one of them, and none over another.
        form->PageControl1->setCurrentIndex(2);
        const QList<QWidget*> serial = form->TabSheet3->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        QVERIFY(serial.size() >= 23);
        for (QWidget* w : serial) {
            QVERIFY2(form->TabSheet3->rect().contains(w->geometry()), qPrintable(w->objectName()));
            for (QWidget* other : serial)
                QVERIFY2(w == other || !w->geometry().intersects(other->geometry()),
                         qPrintable(w->objectName() + " over " + other->objectName()));
        }
    }

    void edgesThatMeetInTheLayoutStillMeet()
    {
        QCOMPARE(at("ToolPanel").bottom() + 1, at("GroupBox1").top());
        QCOMPARE(at("GroupBox1").bottom() + 1, at("GroupBox2").top());
        // The server's pane lies on the panel's bottom, across its width, inside its 1-pixel edge.
        QCOMPARE(at("DisplayMemo").bottom() + 1 + 1, at("ToolPanel").height());
        QCOMPARE(at("DisplayMemo").left(), 1);
        QCOMPARE(at("DisplayMemo").right() + 1 + 1, at("ToolPanel").width());
        for (const auto& [send, pane, ip] : {std::tuple{"txtSend1", "mClient1", "txtIPC1"},
                                            std::tuple{"txtSend2", "mClient2", "txtIPC2"}}) {
            QCOMPARE(at(send).left(), at(pane).left());
            QCOMPARE(at(send).right(), at(pane).right());
            QCOMPARE(at(ip).left(), at(send).left());
        }
        QCOMPARE(at("txtPort").top(), at("chkListen").top());
        QCOMPARE(at("txtUDPport").left(), at("txtUDPportC").left());
    }

    void captionsKeepClearOfTheFieldsBesideThem()
    {
        form->PageControl1->setCurrentIndex(1);
        int checked = 0;
        for (QLabel* label : form->findChildren<QLabel*>()) {
            if (!label->objectName().startsWith("Label"))
                continue;
            const int textEnd = label->x() + label->fontMetrics().horizontalAdvance(label->text());
            for (QWidget* other : label->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                const bool sameRow = other->y() < label->geometry().bottom() && label->y() < other->geometry().bottom();
                if (other == label || !sameRow || other->x() <= label->x())
                    continue;
                ++checked;
                QVERIFY2(textEnd + 2 <= other->x(), qPrintable(label->text() + " reaches " + other->objectName()));
            }
        }
        QVERIFY(checked >= 10);
    }

    void checkBoxesAndScrollBarsScaleWithTheirText()
    {
        // At 96 dots per inch: Fusion's square and scroll bar are 14 pixels; Windows' own style
        // takes them from the system's theme and metrics, a 13-pixel square and a 17-pixel bar.
        const bool windowsStyle = QGuiApplication::platformName() == "windows";
        const int squareAt96 = windowsStyle ? 13 : 14;
        const int scrollBarAt96 = windowsStyle ? 17 : 14;
        const qreal ratio = form->devicePixelRatioF();
        QStyleOptionButton option;
        option.initFrom(form->chkListen);
        const QRect square = form->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, form->chkListen);
        const int expected = qRound(squareAt96 * expectedScale());
        QCOMPARE(square.size() * ratio, QSize(expected, expected));
        const QScrollBar* bar = form->DisplayMemo->verticalScrollBar();
        QCOMPARE(qRound(bar->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, bar) * ratio),
                 qRound(scrollBarAt96 * expectedScale()));
    }

    // Dialogs, message boxes and menus are drawn in the window's face, whatever the platform names
    // for them: here a larger serif for the application and for menus, message boxes and labels,
    // as a desktop's or wine's theme does.
    void dialogsAndMenusAreInTheWindowsFace()
    {
        form.reset();
        QFont themed("DejaVu Serif");
        themed.setStyleHint(QFont::Serif);
        themed.setPointSize(15);
        QApplication::setFont(themed);
        for (const char* className : {"QMenu", "QMessageBox", "QLabel", "QPushButton", "QAbstractItemView"})
            QApplication::setFont(themed, className);
        init();
        const QString face = faceOf(form->txtPort);
        const QFontInfo themedInfo(themed);
        QVERIFY2(face != QString("%1 %2 px").arg(themedInfo.family()).arg(themedInfo.pixelSize()), qPrintable(face));

        {
            server::RulesDialog rules({server::AnswerRule{}}, form.get());
            QCOMPARE(otherFaces(&rules, face), QStringList());
        }
        const sending::SendAskers askers = sending::dialogAskers();
        QCOMPARE(otherFacesOfModal([&] { askers.repeat(form->txtSend1); }, face), QStringList());
        QCOMPARE(otherFacesOfModal([&] { askers.datagrams(form->udpsend); }, face), QStringList());
        QCOMPARE(otherFacesOfModal([&] { app::ErrorBox::show("Error 10061 in function Connect"); }, face), QStringList());
        // The file dialog where it is Qt's own (Windows shows the system's).
        if (QGuiApplication::platformName() != "windows")
            QCOMPARE(otherFacesOfModal([&] { askers.file(form->txtSend1); }, face), QStringList());
        std::unique_ptr<QMenu> paneMenu(form->DisplayMemo->createPaneMenu(form.get()));
        std::unique_ptr<QMenu> fieldMenu(form->sendField1->createMenu(form.get()));
        for (const QMenu* menu : {paneMenu.get(), fieldMenu.get(), form->btAnswers->menu()}) {
            QVERIFY(menu != nullptr);
            QCOMPARE(otherFaces(menu, face), QStringList());
        }
    }

    // In the rules dialog a row's drop-downs are as high as its fields.
    void theRulesDialogsDropDownsAreAsHighAsItsFields()
    {
        server::RulesDialog rules({server::AnswerRule{}, server::AnswerRule{}}, form.get());
        rules.show();
        QVERIFY(QTest::qWaitForWindowExposed(&rules));
        const QList<QLineEdit*> fields = rules.findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly);
        const QList<QComboBox*> boxes = rules.findChildren<QComboBox*>(Qt::FindDirectChildrenOnly);
        QCOMPARE(fields.size(), 4);
        QCOMPARE(boxes.size(), 8);
        const int height = fields.front()->height();
        // No lower than a field of the dialog's face would be on its own.
        QVERIFY2(height >= QLineEdit(&rules).sizeHint().height(), qPrintable(QString::number(height)));
        for (const QWidget* w : fields)
            QCOMPARE(w->height(), height);
        for (const QWidget* w : boxes)
            QCOMPARE(w->height(), height);
        // Side by side in their rows.
        for (const QComboBox* box : boxes)
            QVERIFY(std::any_of(fields.begin(), fields.end(), [&](const QLineEdit* f) { return f->y() == box->y(); }));
    }

    void wholeWindowOnTheScreen()
    {
        const QRect area = form->screen()->availableGeometry();
        QVERIFY2(area.contains(form->frameGeometry()), qPrintable(QString("%1,%2 %3x%4")
                                                                      .arg(form->x())
                                                                      .arg(form->y())
                                                                      .arg(form->width())
                                                                      .arg(form->height())));
    }
};

// The program's own start: the scale is prepared before the application object exists.
int main(int argc, char* argv[])
{
    app::prepareDisplayScale();
    QApplication application(argc, argv);
    app::configureApplication(application);
    app::applyDisplayScaleToFont();
    TestScaledLayout test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_scaled_layout.moc"
