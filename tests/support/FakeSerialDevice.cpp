/*
 * Plays serial ports in memory, so that a test can act as the board and read back what was done to
 * the port. The devices keep almost nothing themselves: records, buffers and refusals lie in
 * FakeSerialPorts, which must outlive its devices, as even their destructor uses it. Its open_
 * points to the one device that is open, and a device knows its own state by comparing itself with
 * it. Written bytes count as untaken until take() reports them, and pushed bytes wait in inbox_
 * until the device reads them.
 */
#include "support/FakeSerialDevice.h"

#include <QMetaObject>

#include <algorithm>
#include <cstring>

namespace testsupport {

class FakeSerialPorts::Device : public serial::SerialDevice {
public:
    explicit Device(FakeSerialPorts& ports) : ports_(ports) {}
    // Clears the pointer so that a later push() or take() does not reach a dead device. This does
    // not count as a close.
    ~Device() override
    {
        if (ports_.open_ == this)
            ports_.open_ = nullptr;
    }

    void setHandlers(Handlers handlers) override { handlers_ = std::move(handlers); }
    bool open(const std::string& path, const serial::PortSettings& settings, std::string& why) override
    {
        // A refusal comes before the look at plugged_, so it also works for a path that was never
        // plugged. A failed open is not recorded.
        if (const auto refusal = ports_.refusals_.find(path); refusal != ports_.refusals_.end()) {
            why = refusal->second;
            return false;
        }
        if (!ports_.plugged_.count(path)) {
            why = "no such file or directory";
            return false;
        }
        ports_.opens_.push_back({path, settings});
        ports_.open_ = this;
        path_ = path;
        ports_.untaken_ = 0;
        return true;
    }
    void close() override
    {
        // A repeated close, or one after goAway(), is not counted.
        if (ports_.open_ != this)
            return;
        ports_.open_ = nullptr;
        ++ports_.closes_;
    }
    bool isOpen() const override { return ports_.open_ == this; }
    bool apply(const serial::PortSettings& settings, std::string& why) override
    {
        if (!isOpen())
            return fail(why, "not open");
        if (ports_.applyRefusal_)
            return fail(why, *ports_.applyRefusal_);
        ports_.applied_.push_back(settings);
        return true;
    }
    std::size_t read(char* room, std::size_t size) override
    {
        // What does not fit stays for the next read: "abcde" with room for 3 gives "abc" and keeps
        // "de".
        const std::size_t n = std::min(size, ports_.inbox_.size());
        std::memcpy(room, ports_.inbox_.data(), n);
        ports_.inbox_.erase(0, n);
        return n;
    }
    bool write(std::string_view bytes, std::string& why) override
    {
        if (!isOpen())
            return fail(why, "not open");
        ports_.written_ += bytes;
        ports_.untaken_ += bytes.size();
        if (ports_.takeAtOnce_) {
            // As a device tells it: from the event loop, never inside the page's call.
            const std::uint64_t n = bytes.size();
            // With context_ as receiver, a call still queued is dropped when the ports are
            // destroyed. The device pointer is only compared, so one closed or destroyed meanwhile
            // is not touched.
            QMetaObject::invokeMethod(&ports_.context_, [this, n, &ports = ports_] {
                if (ports.open_ == this)
                    ports.take(n);
            }, Qt::QueuedConnection);
        }
        return true;
    }
    std::size_t waiting() const override { return isOpen() ? ports_.untaken_ : 0; }
    bool setDtr(bool on, std::string& why) override { return line("DTR", on, why); }
    bool setRts(bool on, std::string& why) override { return line("RTS", on, why); }
    bool setBreak(bool on, std::string& why) override { return line("break", on, why); }
    std::optional<serial::ModemStatus> modemStatus(std::string& why) override
    {
        if (!isOpen() || ports_.linesMissing_) {
            fail(why, ports_.linesMissing_.value_or("not open"));
            return std::nullopt;
        }
        return ports_.status_;
    }

    const Handlers& handlers() const { return handlers_; }
    const std::string& path() const { return path_; }

private:
    bool line(const char* name, bool on, std::string& why)
    {
        if (!isOpen())
            return fail(why, "not open");
        if (ports_.linesMissing_)
            return fail(why, *ports_.linesMissing_);
        ports_.lineCalls_.push_back({name, on, ports_.clock_()});
        return true;
    }
    static bool fail(std::string& why, const std::string& reason)
    {
        why = reason;
        return false;
    }

    FakeSerialPorts& ports_;
    Handlers handlers_;
    std::string path_;
};

FakeSerialPorts::FakeSerialPorts(std::function<std::int64_t()> clock) : clock_(std::move(clock)) {}

FakeSerialPorts::~FakeSerialPorts() = default;

void FakeSerialPorts::plug(const std::string& path, const std::string& stableName, const std::string& description)
{
    plugged_[path] = {path, description, stableName};
}

// A device already open stays open; goAway() is what ends it.
void FakeSerialPorts::unplug(const std::string& path) { plugged_.erase(path); }

void FakeSerialPorts::take(std::uint64_t bytes)
{
    if (open_ == nullptr)
        return;
    // Never more than is waiting: with 10 bytes untaken, take(25) reports 10. The count drops
    // before the handler runs, so waiting() is right inside it.
    bytes = std::min(bytes, untaken_);
    untaken_ -= bytes;
    if (open_->handlers().taken)
        open_->handlers().taken(bytes);
}

void FakeSerialPorts::push(const std::string& bytes)
{
    if (open_ == nullptr)
        return;
    inbox_ += bytes;
    if (open_->handlers().readable)
        open_->handlers().readable();
}

void FakeSerialPorts::goAway(const std::string& why)
{
    Device* device = open_;
    if (device == nullptr)
        return;
    plugged_.erase(device->path());
    // All state is cleared before the handler runs, so it already finds the port closed and its
    // path unlisted.
    open_ = nullptr;
    untaken_ = 0;
    inbox_.clear();
    if (device->handlers().gone)
        device->handlers().gone(why);
}

std::unique_ptr<serial::SerialDevice> FakeSerialPorts::makeDevice()
{
    ++made_;
    return std::make_unique<Device>(*this);
}

serial::PortLookup FakeSerialPorts::lookup()
{
    serial::PortLookup lookup;
    // Only full listings are counted, not the questions about a single path.
    lookup.list = [this] {
        ++listings_;
        std::vector<serial::PortEntry> ports;
        for (const auto& [path, entry] : plugged_)
            ports.push_back(entry);
        return ports;
    };
    lookup.present = [this](const std::string& path) { return plugged_.count(path) > 0; };
    lookup.stableName = [this](const std::string& path) {
        const auto found = plugged_.find(path);
        return found == plugged_.end() ? std::string() : found->second.stableName;
    };
    return lookup;
}

}  // namespace testsupport
