#include "platform/prompter.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace tarvosk {

TrapAnswer QtPrompter::askTrap(const QString& title, const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore,
                    QApplication::activeWindow());
    box.setDefaultButton(QMessageBox::Abort);
    box.setEscapeButton(QMessageBox::Ignore);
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
    // Entries come in pairs: a description, then its patterns; Qt wants "description (patterns)", and our
    // descriptions already carry the patterns.
    const QStringList parts = pipeFilter.split('|');
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        filters << parts[i];
    }
    return filters;
}

} // namespace tarvosk
