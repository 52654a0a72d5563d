// What a player does, one step at a time, for in-process flow tests: each step waits until the
// screen shows its text (UTF-8), then acts. Page prompts (▼) are answered with RETURN and the
// page they ended is recorded.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "host/dump.h"
#include "machine/machine.h"

namespace pc98::testing {

using Rows = std::array<std::string, kTextRows>;

// Whether one of the rows holds `text`.
inline bool rows_show(const Rows& rows, const std::string& text) {
    for (const std::string& row : rows)
        if (row.find(text) != std::string::npos) return true;
    return false;
}
// Whether a page prompt (▼) waits at the end of the text window.
inline bool prompt_shown(const Rows& rows) {
    return rows[23].find("▼") != std::string::npos || rows[24].find("▼") != std::string::npos;
}

class Player {
public:
    using Rows = pc98::testing::Rows;

    void add(std::string when, std::function<void(Machine&)> act) { steps_.push_back({std::move(when), std::move(act)}); }
    void click(std::string when, int x, int y, bool right = false) {
        add(std::move(when), [x, y, right](Machine& m) {
            m.mouse_move(x, y);
            m.mouse_button(right ? 1 : 0, true);
            m.mouse_button(right ? 1 : 0, false);
        });
    }
    void key(std::string when, Machine::Key k) {
        add(std::move(when), [k](Machine& m) { m.key_press(k, false, false, true); });
    }

    // Install as the host's retrace hook.
    void on_retrace(Machine& m) {
        if (--quiet_ > 0) return;
        const Rows rows = host::text_rows(m.state());
        if (prompt_shown(rows) && answer_prompts) {
            // A prompt seen while no key waits is a new one: the last key ended the one before.
            if (m.state().keyboard.count == 0) {
                pages.push_back(rows);
                m.key_press(Machine::Key::Return, false, false, true);
            }
            return;
        }
        if (steps_.empty() || !rows_show(rows, steps_.front().when)) return;
        steps_.front().act(m);
        steps_.pop_front();
        quiet_ = 12;  // the driver holds a click for 8 retraces: let it end before the next step
    }

    bool done() const { return steps_.empty(); }

    // Whether some prompted page showed `text` on one of its rows.
    bool saw(const std::string& text) const {
        for (const Rows& rows : pages)
            if (rows_show(rows, text)) return true;
        return false;
    }
    // The first word of each page's row 20 (where the text window starts), in order.
    std::vector<std::string> page_tags() const {
        std::vector<std::string> tags;
        for (const Rows& rows : pages) {
            const std::string& p = rows[20];
            const size_t from = p.find_first_not_of(' ');
            tags.push_back(from == std::string::npos ? "" : p.substr(from, p.find(' ', from) - from));
        }
        return tags;
    }
    // The rows of the first page whose first word is `tag`.
    Rows page(const std::string& tag) const {
        const auto tags = page_tags();
        for (size_t i = 0; i < tags.size(); ++i)
            if (tags[i] == tag) return pages[i];
        ADD_FAILURE() << "no page " << tag;
        return {};
    }

    bool answer_prompts = true;
    std::vector<Rows> pages;

private:
    struct Step {
        std::string when;
        std::function<void(Machine&)> act;
    };
    std::deque<Step> steps_;
    int quiet_ = 0;
};

}  // namespace pc98::testing
