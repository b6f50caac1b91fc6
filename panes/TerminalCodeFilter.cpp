#include "panes/TerminalCodeFilter.h"

namespace panes {
namespace {

constexpr unsigned char kEsc = 0x1B;
constexpr unsigned char kCan = 0x18;
constexpr unsigned char kSub = 0x1A;
constexpr unsigned char kBel = 0x07;
constexpr unsigned char kDel = 0x7F;

bool isC0(unsigned char c) { return c < 0x20; }
bool isIntermediate(unsigned char c) { return c >= 0x20 && c <= 0x2F; }
bool isParameter(unsigned char c) { return c >= 0x30 && c <= 0x3F; }
bool isFinal(unsigned char c) { return c >= 0x40 && c <= 0x7E; }

}  // namespace

void TerminalCodeFilter::reset()
{
    state_ = State::Ground;
    heldCr_ = false;
}

void TerminalCodeFilter::feed(std::string_view bytes, std::string& shown)
{
    shown.reserve(shown.size() + bytes.size());
    std::size_t i = 0;
    const std::size_t n = bytes.size();
    while (i < n) {
        if (state_ == State::Ground && !heldCr_) {
            // Printable text, as most of a console's bytes are, is copied in one run.
            std::size_t run = i;
            while (run < n) {
                const auto c = static_cast<unsigned char>(bytes[run]);
                if (c < 0x20 || c == kDel || (!utf8_ && c >= 0x80 && c <= 0x9F))
                    break;
                ++run;
            }
            shown.append(bytes.data() + i, run - i);
            i = run;
            if (i == n)
                break;
        }
        step(static_cast<unsigned char>(bytes[i]), shown);
        ++i;
    }
}

void TerminalCodeFilter::step(unsigned char c, std::string& shown)
{
    if (heldCr_) {
        heldCr_ = false;
        if (c == '\n') {
            shown += "\r\n";
            return;
        }
    }
    // The transitions from anywhere.
    if (c == kCan || c == kSub) {
        state_ = State::Ground;
        return;
    }
    if (c == kEsc) {
        state_ = State::Escape;
        return;
    }
    if (!utf8_ && c >= 0x80 && c <= 0x9F) {
        control1(c);
        return;
    }
    // Bytes of the upper half inside a sequence: the parser reads them as their lower-half twins;
    // in UTF-8 they belong to no sequence, and are dropped with it.
    if (state_ != State::Ground && c >= 0x80) {
        if (c < 0xA0)
            return;
        c = static_cast<unsigned char>(c & 0x7F);
    }
    switch (state_) {
    case State::Ground: ground(c, shown); return;
    case State::Escape:
    case State::EscapeIntermediate:
        if (isC0(c))
            execute(c, shown);
        else
            escape(c);
        return;
    case State::CsiEntry:
    case State::CsiParam:
    case State::CsiIntermediate:
    case State::CsiIgnore:
        if (isC0(c))
            execute(c, shown);
        else
            csi(c);
        return;
    case State::OscString:
        // BEL ends a title as xterm takes it; ST (ESC \) ends it through the escape state.
        if (c == kBel)
            state_ = State::Ground;
        return;
    case State::DeviceString:
        return;
    }
}

void TerminalCodeFilter::ground(unsigned char c, std::string& shown)
{
    if (c == '\r') {
        heldCr_ = true;
        return;
    }
    if (c == '\n' || c == '\t' || (!isC0(c) && c != kDel))
        shown.push_back(static_cast<char>(c));
}

void TerminalCodeFilter::execute(unsigned char c, std::string& shown)
{
    if (c == '\n' || c == '\t')
        shown.push_back(static_cast<char>(c));
}

void TerminalCodeFilter::escape(unsigned char c)
{
    if (c == kDel)
        return;
    if (isIntermediate(c)) {
        state_ = State::EscapeIntermediate;
        return;
    }
    if (state_ == State::Escape) {
        // ESC and a byte of 0x40-0x5F is the 7-bit form of a C1 control.
        switch (c) {
        case '[': state_ = State::CsiEntry; return;
        case ']': state_ = State::OscString; return;
        case 'P':
        case 'X':
        case '^':
        case '_': state_ = State::DeviceString; return;
        default: break;
        }
    }
    // A final byte (0x30-0x7E) ends the escape sequence: ESC 7, ESC ( B, ESC \ (ST).
    state_ = State::Ground;
}

void TerminalCodeFilter::csi(unsigned char c)
{
    if (c == kDel)
        return;
    if (isFinal(c)) {
        state_ = State::Ground;
        return;
    }
    switch (state_) {
    case State::CsiEntry:
    case State::CsiParam:
        if (isParameter(c))
            state_ = State::CsiParam;
        else  // an intermediate byte
            state_ = State::CsiIntermediate;
        return;
    case State::CsiIntermediate:
        // A parameter after an intermediate makes the sequence one to ignore to its end.
        if (isParameter(c))
            state_ = State::CsiIgnore;
        return;
    default:
        return;  // CsiIgnore: up to its final byte
    }
}

void TerminalCodeFilter::control1(unsigned char c)
{
    switch (c) {
    case 0x9B: state_ = State::CsiEntry; return;
    case 0x9D: state_ = State::OscString; return;
    case 0x90:
    case 0x98:
    case 0x9E:
    case 0x9F: state_ = State::DeviceString; return;
    case 0x9C: state_ = State::Ground; return;  // ST
    default:
        // Any other C1 control is executed, and ends whatever sequence it came in.
        state_ = State::Ground;
        return;
    }
}

}  // namespace panes
