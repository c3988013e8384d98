// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The printer-setup dialog: the printer, the paper size and the orientation, in one box.
// OK makes the choice current for the printing that follows; Cancel changes nothing.

#include <QDialog>
#include <QPageLayout>
#include <QPageSize>
#include <QString>
#include <QStringList>

class QComboBox;
class QPrinter;
class QRadioButton;

namespace quillon {

struct PrinterSetup {
    QString printer; // empty: the printer stays as it is
    QPageSize page_size;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
};

PrinterSetup printer_setup_of(const QPrinter& printer);
void apply_printer_setup(QPrinter& printer, const PrinterSetup& setup);

class PrinterSetupDialog : public QDialog {
public:
    // printers: the names on offer (the installed printers).
    PrinterSetupDialog(const QStringList& printers, const PrinterSetup& current,
                       QWidget* parent = nullptr);

    PrinterSetup choice() const;

    QComboBox& printer_box() const { return *printer_box_; }
    QComboBox& paper_box() const { return *paper_box_; }
    QRadioButton& portrait_button() const { return *portrait_; }
    QRadioButton& landscape_button() const { return *landscape_; }

private:
    QComboBox* printer_box_;
    QComboBox* paper_box_;
    QRadioButton* portrait_;
    QRadioButton* landscape_;
};

// Shows the dialog for the installed printers; on OK the printer takes the choice.
void run_printer_setup(QWidget* parent, QPrinter& printer);

} // namespace quillon
