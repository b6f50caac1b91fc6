// The window grown beyond the layout's size: the panes take the room and the fields stretch with
// them, labels and check boxes keep their places; the size comes back at the next start, within
// the screen, and a file from before the window could grow brings it up at the layout's size.
// The server's new controls are reached by their mnemonics.
#include "app/Application.h"
#include "app/TcpSrvForm.h"
#include "net/TWSocketServer.h"
#include "panes/LogPane.h"
#include "support/ErrorBoxCapture.h"
#include "support/LoopbackPeer.h"
#include "support/SettingsFolder.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

class TestGrowingWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> tmp;
    QString settingsFile;
    std::unique_ptr<testsupport::ErrorBoxCapture> errors;
    std::unique_ptr<TTcpSrvForm> form;

    // What the action brings up as a popup menu, which is then closed: its title entries.
    static QStringList popupOf(const std::function<void()>& action)
    {
        QStringList titles;
        bool seen = false;
        QTimer look;
        look.setInterval(10);
        QObject::connect(&look, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr)
                return;
            for (QAction* entry : menu->actions())
                if (!entry->isSeparator())
                    titles << entry->text().remove('&');
            seen = true;
            look.stop();
            menu->close();
        });
        look.start();
        action();
        if (!QTest::qWaitFor([&] { return seen; }, 5000))
            titles << "<no popup came up>";
        return titles;
    }

    QRect at(const char* name) const { return form->findChild<QWidget*>(QString::fromLatin1(name))->geometry(); }
    void showNewForm()
    {
        form = std::make_unique<TTcpSrvForm>();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }

private slots:
    void initTestCase() { app::configureApplication(*qApp); }
    void init()
    {
        tmp = std::make_unique<QTemporaryDir>();
        settingsFile = testsupport::useSettingsFolder(tmp->filePath("config"));
        errors = std::make_unique<testsupport::ErrorBoxCapture>();
        showNewForm();
    }
    void cleanup()
    {
        form.reset();
        QVERIFY(errors->shown().empty());
        errors.reset();
    }

    void theRoomGoesToThePanesAndTheFieldsBesideThem()
    {
        form->resize(545 + 100, 568 + 90);
        QCOMPARE(at("PageControl1"), QRect(0, 0, 645, 658));
        // The "TCP" page's three panes a third of the height each; the containers still meet.
        QCOMPARE(at("ToolPanel"), QRect(0, 0, 637, 231));
        QCOMPARE(at("GroupBox1"), QRect(0, 231, 637, 191));
        QCOMPARE(at("GroupBox2"), QRect(0, 422, 637, 191));
        QCOMPARE(at("DisplayMemo"), QRect(1, 48, 635, 182));
        QCOMPARE(at("mClient1"), QRect(40, 72, 549, 111));
        QCOMPARE(at("mClient2"), QRect(40, 72, 549, 111));
        QCOMPARE(at("txtSend1"), QRect(40, 48, 549, 21));
        QCOMPARE(at("txtSendSrv"), QRect(314, 26, 252, 21));
        QCOMPARE(at("cmbSessions"), QRect(314, 3, 252, 21));
        QCOMPARE(at("btDisconnect"), QRect(570, 3, 63, 21));
        QCOMPARE(at("btAnswers"), QRect(570, 26, 63, 21));
        QCOMPARE(at("mUDP"), QRect(24, 160, 581, 443));
        // The "UDP" page's fields as the "TCP" page's send fields, what is beside them following its edge.
        QCOMPARE(at("txtUDPIP"), QRect(64, 24, 221, 21));
        QCOMPARE(at("udpsend"), QRect(24, 112, 269, 21));
        QCOMPARE(at("btSend"), QRect(308, 112, 75, 25));
        QCOMPARE(at("txtUDPport"), QRect(412, 24, 65, 21));
        QCOMPARE(at("txtUDPportC"), QRect(412, 64, 65, 21));
        QCOMPARE(at("Button3"), QRect(508, 24, 75, 57));
        QCOMPARE(at("Label9").topLeft(), QPoint(348, 24));
        QCOMPARE(at("Label11").topLeft(), QPoint(356, 64));
        QCOMPARE(at("Label8").topLeft(), QPoint(8, 24));
        // What sits beside them stays.
        for (const auto& [name, place] : {std::pair{"txtPort", QRect(40, 16, 121, 21)}, std::pair{"chkListen", QRect(176, 16, 64, 17)},
                                          std::pair{"txtIPC1", QRect(40, 24, 121, 21)}, std::pair{"chkC2", QRect(312, 24, 70, 17)},
                                          std::pair{"chkC1", QRect(312, 24, 70, 17)}, std::pair{"txtPortC2", QRect(216, 24, 65, 21)}})
            QCOMPARE(at(name), place);
        QCOMPARE(at("Label4").topLeft(), QPoint(8, 56));

        // Back at the layout's size, everything is where the layout put it; smaller it does not go.
        form->resize(400, 300);
        QCOMPARE(form->size(), QSize(545, 568));
        QCOMPARE(at("DisplayMemo"), QRect(1, 48, 535, 152));
        QCOMPARE(at("mClient2"), QRect(40, 72, 449, 81));
        QCOMPARE(at("GroupBox2"), QRect(0, 362, 537, 161));
        QCOMPARE(at("txtUDPIP"), QRect(64, 24, 121, 21));
        QCOMPARE(at("Button3"), QRect(408, 24, 75, 57));
    }

    void theSizeComesBackAtTheNextStartWithinTheScreen()
    {
        form->move(100, 50);
        form->resize(800, 700);
        QVERIFY(form->close());
        showNewForm();
        QCOMPARE(form->pos(), QPoint(100, 50));
        QCOMPARE(form->size(), QSize(800, 700));
        QCOMPARE(at("mClient1").height(), 81 + 44);

        // Stored larger than the screen (1280 x 1024 here): it comes up as large as the screen, frame
        // and all.
        QVERIFY(form->close());
        QFile file(settingsFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QList<QByteArray> lines = file.readAll().split('\n');
        file.close();
        for (QByteArray& line : lines)
            if (line.startsWith("NormPos"))
                line = line.left(line.indexOf('=')) + "=100,50,3100,2050";
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(lines.join('\n'));
        file.close();
        showNewForm();
        QCOMPARE(form->frameGeometry(), QRect(0, 0, 1280, 1024));
    }

    void aFileFromBeforeTheWindowCouldGrowBringsItUpAtTheLayoutsSize()
    {
        form.reset();
        QFile file(settingsFile);
        QVERIFY(QDir().mkpath(QFileInfo(settingsFile).path()));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[form]\nFormVersion=0\nFlags=0\nShowCmd=1\nPixelsPerInch=96\nMinMaxPos=-1,-1,-1,-1\n"
                   "NormPos=300,200,845,768\nVisible=0\n");
        file.close();
        showNewForm();
        QCOMPARE(form->pos(), QPoint(300, 200));
        QCOMPARE(form->size(), QSize(545, 568));
        QCOMPARE(at("DisplayMemo"), QRect(1, 48, 535, 152));
    }

    void theServersControlsAnswerToTheirMnemonics()
    {
        QApplication::setActiveWindow(form.get());
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        QTest::keyClick(form.get(), Qt::Key_T, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), form->cmbSessions);
        QTest::keyClick(form.get(), Qt::Key_S, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), form->txtSendSrv);
        // The send field's own menu, as every send field has it.
        QVERIFY(popupOf([&] { QTest::keyClick(form->txtSendSrv, Qt::Key_F10, Qt::ShiftModifier); })
                    .contains("Send file..."));
        QCOMPARE(popupOf([&] { QTest::keyClick(form.get(), Qt::Key_A, Qt::AltModifier); }),
                 (QStringList{"Commands", "Echo", "Silent", "Rules", "Edit rules..."}));
    }

    // With the focus in a log pane, the server row's mnemonics reach their controls as from anywhere
    // else (the two buttons are pressed: Disconnect ends the session chosen, Answers shows its
    // menu), and a key held with Alt never edits the pane, also when all of it is selected.
    void aMnemonicReachesItsControlFromEveryPane_data()
    {
        QTest::addColumn<QString>("pane");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("allSelected");
        const std::pair<int, const char*> mnemonics[] = {
            {Qt::Key_T, "cmbSessions"}, {Qt::Key_S, "txtSendSrv"}, {Qt::Key_D, "btDisconnect"},
            {Qt::Key_A, "btAnswers"},   {Qt::Key_Q, nullptr}};  // Alt+Q is no one's
        for (const char* pane : {"DisplayMemo", "mClient1", "mClient2"})
            for (const auto& [key, control] : mnemonics)
                for (bool selected : {false, true})
                    QTest::addRow("%s Alt+%c%s", pane, static_cast<char>(key), selected ? " all selected" : "")
                        << pane << key << QString::fromLatin1(control == nullptr ? pane : control) << selected;
    }
    void aMnemonicReachesItsControlFromEveryPane()
    {
        QFETCH(QString, pane);
        QFETCH(int, key);
        QFETCH(QString, control);
        QFETCH(bool, allSelected);
        // A session is listed, so that Disconnect may be pressed; each pane holds lines.
        form->txtPort->setText("0");
        form->chkListen->setChecked(true);
        testsupport::LoopbackPeer peer;
        QVERIFY(peer.connectTo(form->WSocketServer1->ListeningPort()));
        QTRY_VERIFY(form->btDisconnect->isEnabled());
        form->mClient1->appendLine("Client 1 connected");
        form->mClient2->appendLine("what a board sent");
        QApplication::setActiveWindow(form.get());
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        auto* focused = form->findChild<panes::LogPane*>(pane);
        focused->setFocus(Qt::OtherFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), focused);
        if (allSelected)
            focused->selectAll();
        const QString before = focused->text();
        QVERIFY(!before.isEmpty());

        const auto press = [&] { QTest::keyClick(focused, static_cast<Qt::Key>(key), Qt::AltModifier); };
        if (control == "btAnswers") {
            QCOMPARE(popupOf(press), (QStringList{"Commands", "Echo", "Silent", "Rules", "Edit rules..."}));
            QCOMPARE(focused->text(), before);
            return;
        }
        press();
        QCOMPARE(focused->text(), before);
        if (allSelected)
            QCOMPARE(focused->selectedText(), before);
        if (control == "btDisconnect")
            QVERIFY(peer.waitForEnding() != testsupport::LoopbackPeer::Ending::None);
        else
            QCOMPARE(QApplication::focusWidget(), form->findChild<QWidget*>(control));
    }
};

QTEST_MAIN(TestGrowingWindow)
#include "tst_growing_window.moc"
