// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#include "notes/notes_printing.h"

#include "notes/print_header.h"
#include "platform/html_viewer.h"
#include "platform/launcher.h"

#include <QDateTime>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <memory>

namespace quillon {

namespace {

// The print dialog of the confined program. It may write only into its private print folder,
// so the dialog's own output file field, which the dialog tries out by opening the file for
// writing, is left out: the PDF is made in the private folder, and the launcher asks where it
// goes once the dialog is done (platform/html_printing.h).
class ConfinedPrintDialog : public QPrintDialog {
public:
    ConfinedPrintDialog(QPrinter* printer, QWidget* parent, const QString& print_folder)
        : QPrintDialog(printer, parent),
          made_file_(print_folder + QStringLiteral("/print-to-file.pdf")) {}

    // The dialog sets its fields up as it shows. The file field, hidden, then names a file of
    // the private folder, which the dialog tries out (it makes and removes it) and gives the
    // printer as its output file: a print to a file, which printing sends out through the
    // launcher.
    void setVisible(bool visible) override {
        QPrintDialog::setVisible(visible);
        if (!visible)
            return;
        for (const char* name : {"lOutput", "filename", "fileBrowser"}) {
            if (QWidget* part = findChild<QWidget*>(QString::fromLatin1(name)))
                part->hide();
        }
        if (auto* file_name = findChild<QLineEdit*>(QStringLiteral("filename")))
            file_name->setText(made_file_);
    }

private:
    QString made_file_;
};

std::unique_ptr<QPrintDialog> print_dialog(QPrinter& printer, QWidget* parent,
                                           const Launcher* launcher) {
    if (launcher)
        return std::make_unique<ConfinedPrintDialog>(&printer, parent,
                                                     launcher->rules().print_folder);
    return std::make_unique<QPrintDialog>(&printer, parent);
}

} // namespace

HeaderCallback notes_page_header(const HtmlViewer& html_view, const int& print_page_count,
                                 QStringList& header_lines) {
    // The title of the page the job began with: another page may be loaded while it runs.
    const QString title = html_view.document_title();
    return [title, &print_page_count, &header_lines](HtmlViewer& header_viewer, int page_number,
                                                     bool) {
        const QDateTime now = QDateTime::currentDateTime();
        header_lines = print_header_lines(print_header_date(now), print_header_time(now), title,
                                          page_number, print_page_count);
        header_viewer.load_html_lines(header_lines);
    };
}

void print_chosen_pages(HtmlViewer& html_view, QPrinter& printer, const PrintChoice& choice,
                        const int& print_page_count, QStringList& header_lines,
                        Launcher* launcher) {
    if (!choice.accepted)
        return;
    const HeaderCallback header = notes_page_header(html_view, print_page_count, header_lines);
    if (choice.page_range)
        print(html_view, printer, choice.from_page, choice.to_page, header, launcher);
    else
        print(html_view, printer, 1, 9999, header, launcher);
}

void print_notes_with_dialog(QWidget* parent, HtmlViewer& html_view, QPrinter& printer,
                             int& print_page_count, QStringList& header_lines, Launcher* launcher) {
    print_page_count = count_print_pages(
        html_view, printer, notes_page_header(html_view, print_page_count, header_lines));
    if (print_page_count < 1)
        return; // no page shown: there is nothing to offer
    const std::unique_ptr<QPrintDialog> shown = print_dialog(printer, parent, launcher);
    QPrintDialog& dialog = *shown;
    // A range of pages or all of them; printing to a PDF file stays on offer, since many
    // desktops here have no printer at all.
    dialog.setOptions(QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintToFile);
    dialog.setMinMax(1, print_page_count);
    printer.setFromTo(1, print_page_count);
    printer.setPrintRange(QPrinter::AllPages);
    printer.setCopyCount(1);
    PrintChoice choice;
    choice.accepted = dialog.exec() == QDialog::Accepted;
    choice.page_range = printer.printRange() == QPrinter::PageRange;
    choice.from_page = printer.fromPage();
    choice.to_page = printer.toPage();
    print_chosen_pages(html_view, printer, choice, print_page_count, header_lines, launcher);
}

} // namespace quillon
