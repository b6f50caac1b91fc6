#include "server/DatePicture.h"
#include "server/DateTimeFormat.h"

#include <gtest/gtest.h>

namespace {

// 2026-12-05 13:02:03, a Saturday.
server::CivilTime afternoon()
{
    return {.year = 2026, .month = 12, .day = 5, .hour = 13, .minute = 2, .second = 3, .weekday = 6};
}

}  // namespace

TEST(DatePicture, WindowsPicturesReadAsTheirUsersKnowThem)
{
    struct Row {
        const char* picture;
        const char* strftime;
        const char* text;  // of afternoon()
    };
    const Row rows[] = {
        {"M/d/yyyy", "%-m/%-d/%Y", "12/5/2026"},                     // en-US short date
        {"h:mm:ss tt", "%-I:%M:%S %p", "1:02:03 PM"},                 // en-US long time
        {"dd.MM.yyyy", "%d.%m.%Y", "05.12.2026"},                     // de-DE short date
        {"HH:mm:ss", "%H:%M:%S", "13:02:03"},                         // de-DE long time
        {"yyyy-MM-dd", "%Y-%m-%d", "2026-12-05"},                     // sv-SE
        {"dddd, d. MMMM yyyy", "%A, %-d. %B %Y", "Saturday, 5. December 2026"},
        {"ddd MMM yy", "%a %b %y", "Sat Dec 26"},
        {"H 'h' mm 'min'", "%-H h %M min", "13 h 02 min"},            // quoted text as it stands
        {"'o''clock' H", "o'clock %-H", "o'clock 13"},                // a quote within quotes
        {"gg yyyy", " %Y", " 2026"},                                  // an era left out
        {"100% d", "100%% %-d", "100% 5"},                            // a percent sign kept
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.picture);
        const std::string strftime = server::strftimeOfPicture(row.picture);
        EXPECT_EQ(strftime, row.strftime);
        EXPECT_EQ(server::formatCivilTime(strftime, afternoon(), server::TimeFormats{}), row.text);
    }
}
