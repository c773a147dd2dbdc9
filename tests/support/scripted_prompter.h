#pragma once
// A prompter that records every box and answers from a script, so tests can drive the trap.
#include <QString>
#include <deque>
#include <optional>
#include <vector>

#include "platform/prompter.h"

namespace tarvosk::test {

struct ScriptedPrompter : Prompter {
    std::deque<TrapAnswer> answers;             // used in order; Ignore once they run out
    std::vector<QString> trapTitles, trapTexts; // every trap box shown
    std::vector<QString> toldTitles, toldTexts; // every OK box shown
    std::deque<QString> files;                  // answers of the file dialog; an empty one, or none left, cancels
    std::vector<QStringList> dialogFilters;     // the filters each dialog was given

    TrapAnswer askTrap(const QString& title, const QString& text) override
    {
        trapTitles.push_back(title);
        trapTexts.push_back(text);
        if (answers.empty()) {
            return TrapAnswer::Ignore;
        }
        const TrapAnswer a = answers.front();
        answers.pop_front();
        return a;
    }
    void tell(const QString& title, const QString& text) override
    {
        toldTitles.push_back(title);
        toldTexts.push_back(text);
    }
    std::optional<QString> chooseFile(const QStringList& filters) override
    {
        dialogFilters.push_back(filters);
        if (files.empty()) {
            return std::nullopt;
        }
        const QString f = files.front();
        files.pop_front();
        if (f.isEmpty()) {
            return std::nullopt;
        }
        return f;
    }
};

} // namespace tarvosk::test
