// Placeholder until the port behind Qt Serial Port is built: every open is refused.
#include "serial/SerialDevice.h"

namespace serial {
namespace {

class UnbuiltDevice : public SerialDevice {
public:
    void setHandlers(Handlers) override {}
    bool open(const std::string&, const PortSettings&, std::string& why) override
    {
        why = "not built yet";
        return false;
    }
    void close() override {}
    bool isOpen() const override { return false; }
    bool apply(const PortSettings&, std::string& why) override { return fail(why); }
    std::size_t read(char*, std::size_t) override { return 0; }
    bool write(std::string_view, std::string& why) override { return fail(why); }
    std::size_t waiting() const override { return 0; }
    bool setDtr(bool, std::string& why) override { return fail(why); }
    bool setRts(bool, std::string& why) override { return fail(why); }
    bool setBreak(bool, std::string& why) override { return fail(why); }
    std::optional<ModemStatus> modemStatus(std::string& why) override
    {
        fail(why);
        return std::nullopt;
    }

private:
    static bool fail(std::string& why)
    {
        why = "not open";
        return false;
    }
};

}  // namespace

std::unique_ptr<SerialDevice> makeSystemSerialDevice() { return std::make_unique<UnbuiltDevice>(); }

}  // namespace serial
