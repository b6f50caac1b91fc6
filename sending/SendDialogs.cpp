#include "sending/SendDialogs.h"

#include "base/DialogFolder.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QSpinBox>

namespace sending {
namespace {

// A small form of whole numbers with OK and Cancel; the values it ended with, or nothing.
class NumberForm : public QDialog {
public:
    NumberForm(QWidget* over, const QString& title) : QDialog(over)
    {
        setWindowTitle(title);
        layout_ = new QFormLayout(this);
    }
    // The box belongs to the form, so the returned pointer is good only while the form lives.
    QSpinBox* add(const QString& label, int minimum, int maximum, int value, const QString& special = {})
    {
        auto* box = new QSpinBox(this);
        // The range comes before the value because a spin box clamps to its current range: under
        // the default maximum of 99, a value of 1000 would become 99.
        box->setRange(minimum, maximum);
        box->setValue(value);
        box->setGroupSeparatorShown(true);
        // Qt shows this text in place of the number when the box is at its minimum, so it suits a
        // row whose lowest value has a special meaning.
        if (!special.isEmpty())
            box->setSpecialValueText(special);
        layout_->addRow(label, box);
        return box;
    }
    bool ask()
    {
        // The buttons are added here rather than in the constructor so that they land below the
        // rows; call add for every row first, and ask once per form.
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        layout_->addRow(buttons);
        return exec() == QDialog::Accepted;
    }

private:
    QFormLayout* layout_;
};

}  // namespace

SendAskers dialogAskers()
{
    SendAskers askers;
    askers.repeat = [last = RepeatRequest{}](QWidget* over) mutable -> std::optional<RepeatRequest> {
        NumberForm form(over, QObject::tr("Repeat"));
        const auto longest = static_cast<int>(std::chrono::milliseconds(kLongestInterval).count());
        QSpinBox* every = form.add(QObject::tr("Every (ms):"), 1, longest, static_cast<int>(last.interval.count()));
        QSpinBox* times = form.add(QObject::tr("Times:"), 0, 1'000'000'000, static_cast<int>(last.count),
                                   QObject::tr("until stopped"));
        if (!form.ask())
            return std::nullopt;
        last = {std::chrono::milliseconds(every->value()), static_cast<std::uint64_t>(times->value())};
        return last;
    };
    askers.file = [folder = QString()](QWidget* over) mutable {
        folder = base::dialogFolder(folder);
        const QString path = QFileDialog::getOpenFileName(over, QObject::tr("Send file"), folder);
        if (!path.isEmpty())
            folder = QFileInfo(path).absolutePath();
        return path;
    };
    askers.datagrams = [last = DatagramRequest{}](QWidget* over) mutable -> std::optional<DatagramRequest> {
        NumberForm form(over, QObject::tr("Send file as datagrams"));
        QSpinBox* size = form.add(QObject::tr("Bytes per datagram:"), 1, static_cast<int>(kLargestDatagram),
                                  static_cast<int>(last.size));
        QSpinBox* rate = form.add(QObject::tr("Datagrams per second:"), 0, 1'000'000, static_cast<int>(last.perSecond),
                                  QObject::tr("as fast as they go"));
        if (!form.ask())
            return std::nullopt;
        last = {static_cast<std::size_t>(size->value()), static_cast<unsigned>(rate->value())};
        return last;
    };
    return askers;
}

}  // namespace sending
