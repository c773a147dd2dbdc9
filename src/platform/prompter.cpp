#include "platform/prompter.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QRegularExpression>

namespace tarvosk {

namespace {

// The trap box is answered with one of its three buttons only. Qt would map Escape and the close box to
// Abort (its reject button), and a stray key must not end the program in the middle of a game.
class TrapBox : public QMessageBox {
  public:
    TrapBox(const QString& title, const QString& text)
        : QMessageBox(QMessageBox::NoIcon, title, text, QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore,
                      QApplication::activeWindow(), Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    {
        setDefaultButton(QMessageBox::Abort);
    }

  protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Escape) {
            event->accept();
            return;
        }
        QMessageBox::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

} // namespace

TrapAnswer QtPrompter::askTrap(const QString& title, const QString& text)
{
    TrapBox box(title, text);
    switch (box.exec()) {
    case QMessageBox::Retry: return TrapAnswer::Retry;
    case QMessageBox::Ignore: return TrapAnswer::Ignore;
    default: return TrapAnswer::Abort;
    }
}

void QtPrompter::tell(const QString& title, const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

std::optional<QString> QtPrompter::chooseFile(const QStringList& filters)
{
    QFileDialog dialog(QApplication::activeWindow());
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilters(filters);
    if (!filters.isEmpty()) {
        dialog.selectNameFilter(filters.front());
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().front();
}

QStringList qtFilters(const QString& pipeFilter)
{
    // Entries come in pairs: a description, then its patterns separated by ";". Qt takes the patterns from
    // the parentheses that end each filter, separated by spaces, so the description's own list is replaced
    // by the real one. "*.*" means every file in this notation, but to Qt only names with a dot: "*".
    static const QRegularExpression shownPatterns(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    const QStringList parts = pipeFilter.split('|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        description.remove(shownPatterns);
        QStringList patterns;
        for (const QString& pattern : parts[i + 1].split(';', Qt::SkipEmptyParts)) {
            const QString p = pattern.trimmed();
            patterns << (p == QLatin1String("*.*") ? QStringLiteral("*") : p);
        }
        filters << description.trimmed() + " (" + patterns.join(' ') + ")";
    }
    return filters;
}

} // namespace tarvosk
