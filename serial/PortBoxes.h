#pragma once
// The "Serial" page's boxes that choose the port and its settings: their lists, what they
// choose now, what the port has shown back in them, and the list of the system's ports kept
// up to date without losing what the user typed.
#include "serial/PortCatalog.h"
#include "serial/PortSettings.h"
#include "serial/SerialChoices.h"

#include <optional>
#include <string>
#include <vector>

class QComboBox;

namespace serial {

class PortBoxes {
public:
    struct Boxes {
        QComboBox* port;
        QComboBox* baud;
        QComboBox* dataBits;
        QComboBox* parity;
        QComboBox* stopBits;
        QComboBox* flow;
    };

    explicit PortBoxes(const Boxes& boxes);

    // The path typed or chosen, without the blanks around it.
    std::string path() const;
    // What the boxes choose; nothing, with why, where the baud text does not read.
    std::optional<PortSettings> settings(std::string& why) const;
    // The settings the port keeps, shown without running the boxes' handlers.
    void show(const PortSettings& settings);

    // The ports the system lists now, each with its description and stable name; the box keeps
    // what was typed. Nothing is touched when the list is the same.
    void list(std::vector<PortEntry> ports);
    // A port chosen from the list: the box holds its path alone.
    void chosen(int index);

    void showKept(const PageChoices& kept);
    void keepIn(PageChoices& choices) const;

private:
    Boxes b_;
    std::vector<PortEntry> listed_;
    bool listedOnce_ = false;
};

}  // namespace serial
