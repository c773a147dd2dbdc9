#pragma once
// Everything that asks the operator something: the error trap's box, the OK messages and the file dialog.
// The window is given one; tests give a scripted one that records and answers.
#include <QString>
#include <QStringList>
#include <optional>

namespace tarvosk {

enum class TrapAnswer { Abort, Retry, Ignore };

class Prompter {
  public:
    virtual ~Prompter() = default;
    // Abort / Retry / Ignore, no icon, Abort the default button.
    virtual TrapAnswer askTrap(const QString& title, const QString& text) = 0;
    // An OK box without icon.
    virtual void tell(const QString& title, const QString& text) = 0;
    // A file-open dialog with these name filters, the first one selected; nullopt when cancelled.
    virtual std::optional<QString> chooseFile(const QStringList& filters) = 0;
};

class QtPrompter : public Prompter {
  public:
    TrapAnswer askTrap(const QString& title, const QString& text) override;
    void tell(const QString& title, const QString& text) override;
    std::optional<QString> chooseFile(const QStringList& filters) override;
};

// "Text files (*.txt)|*.txt|All files (*.*)|*.*" becomes Qt's {"Text files (*.txt)", "All files (*)"}:
// one filter per description and pattern pair, in their order, with Qt's pattern notation.
QStringList qtFilters(const QString& pipeFilter);

} // namespace tarvosk
