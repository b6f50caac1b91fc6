#pragma once
// What a pane leaves out of a peer's bytes when it hides a terminal's codes: the escape and
// control sequences a VT100-style terminal acts on rather than prints (SGR colours, cursor
// moves, window titles, device strings) and the C0 controls but LF and TAB. Fed the bytes as
// they arrive, a sequence split across two reads is carried in the state, which is a few
// values whatever is fed: a sequence's bytes are dropped, never kept.
//
// The states and their changes follow the VT500-series parser's published state diagram
// (ground, escape, escape intermediate, CSI entry, param, intermediate and ignore, the OSC string,
// and the DCS, SOS, PM and APC strings, which end only at ST); CAN and SUB end any sequence; ESC
// starts a new one from any state. The 8-bit C1 controls (0x80-0x9F) are taken as such only where
// the pane shows bytes in its code page: in UTF-8 they are continuation bytes of characters.
//
// A CR is kept only where an LF follows it, since the two end a line together; a CR alone (a
// progress count rewriting its line) goes. Pure.
#include <cstdint>
#include <string>
#include <string_view>

namespace panes {

class TerminalCodeFilter {
public:
    explicit TerminalCodeFilter(bool utf8 = false) : utf8_(utf8) {}

    void setUtf8(bool utf8) { utf8_ = utf8; }
    // Appends what shows of `bytes` to `shown`.
    void feed(std::string_view bytes, std::string& shown);
    // Forgets a sequence begun and a CR held: the next bytes start afresh.
    void reset();

private:
    enum class State : std::uint8_t {
        Ground,
        Escape,
        EscapeIntermediate,
        CsiEntry,
        CsiParam,
        CsiIntermediate,
        CsiIgnore,
        OscString,
        DeviceString,  // DCS, SOS, PM and APC: all shown alike, as nothing, up to ST
    };

    void step(unsigned char c, std::string& shown);
    void ground(unsigned char c, std::string& shown);
    void escape(unsigned char c);
    void csi(unsigned char c);
    // A C1 control, from its 8-bit byte or from ESC and its 7-bit form.
    void control1(unsigned char c);
    // A C0 control inside an escape or control sequence: executed, so LF and TAB still show.
    void execute(unsigned char c, std::string& shown);

    State state_ = State::Ground;
    bool utf8_ = false;
    bool heldCr_ = false;
};

}  // namespace panes
