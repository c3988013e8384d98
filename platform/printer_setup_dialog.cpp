// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/printer_setup_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRadioButton>
#include <QVBoxLayout>

namespace quillon {
namespace {

// Carries a printer's name, paper size and orientation from a QPrinter into a dialog and back.
// run_printer_setup takes the current values as a PrinterSetup, from which the constructor
// preselects its widgets. The widgets then hold the state: choice() builds a new PrinterSetup from
// them, and apply_printer_setup writes it to the printer.
constexpr QPageSize::PageSizeId offered_sizes[] = {
    QPageSize::A3,     QPageSize::A4,    QPageSize::A5,        QPageSize::B5,
    QPageSize::Letter, QPageSize::Legal, QPageSize::Executive, QPageSize::Tabloid,
};

void fill_paper_sizes(QComboBox& box, const QPageSize& current) {
    // Each entry carries its QPageSize as item data, which choice() reads back; the name is only
    // for display.
    for (const QPageSize::PageSizeId id : offered_sizes)
        box.addItem(QPageSize::name(id), QVariant::fromValue(QPageSize(id)));
    // isEquivalentTo compares dimensions and not names, so a printer's differently named A4 still
    // selects the A4 entry.
    int index = -1;
    for (int i = 0; i < box.count(); ++i)
        if (box.itemData(i).value<QPageSize>().isEquivalentTo(current))
            index = i;
    if (index < 0 && current.isValid()) { // a size of the printer's own stays on offer
        box.addItem(current.name(), QVariant::fromValue(current));
        index = box.count() - 1;
    }
    // The index is still -1 only for an invalid current size, and the first entry, A3, is then
    // selected. A valid size unlike the eight offered was added as entry 8.
    box.setCurrentIndex(std::max(index, 0));
}

} // namespace

PrinterSetup printer_setup_of(const QPrinter& printer) {
    const QPageLayout layout = printer.pageLayout();
    return {printer.printerName(), layout.pageSize(), layout.orientation()};
}

void apply_printer_setup(QPrinter& printer, const PrinterSetup& setup) {
    // The printer first: choosing one brings its own defaults, which the choice overrides.
    if (!setup.printer.isEmpty() && setup.printer != printer.printerName())
        printer.setPrinterName(setup.printer);
    // An invalid size leaves the printer's own in place, while the orientation is set in either
    // case.
    if (setup.page_size.isValid())
        printer.setPageSize(setup.page_size);
    printer.setPageOrientation(setup.orientation);
}

PrinterSetupDialog::PrinterSetupDialog(const QStringList& printers, const PrinterSetup& current,
                                       QWidget* parent)
    : QDialog(parent), printer_box_(new QComboBox(this)), paper_box_(new QComboBox(this)),
      portrait_(new QRadioButton(QStringLiteral("Portrait"), this)),
      landscape_(new QRadioButton(QStringLiteral("Landscape"), this)) {
    setWindowTitle(QStringLiteral("Printer setup"));
    printer_box_->addItems(printers);
    if (printers.isEmpty()) {
        printer_box_->addItem(QStringLiteral("(no printer installed)"));
        // Being disabled is also the sign by which choice() knows that the text is not a printer's
        // name.
        printer_box_->setEnabled(false);
    } else {
        // indexOf gives -1 for a printer that is not in the list; the first one is then selected.
        printer_box_->setCurrentIndex(std::max(0, int(printers.indexOf(current.printer))));
    }
    fill_paper_sizes(*paper_box_, current.page_size);
    (current.orientation == QPageLayout::Landscape ? landscape_ : portrait_)->setChecked(true);

    // The radio buttons share the dialog as parent, so Qt lets only one be checked, and choice()
    // needs to look at just one of them.
    auto* orientation = new QHBoxLayout;
    orientation->addWidget(portrait_);
    orientation->addWidget(landscape_);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Printer:"), printer_box_);
    form->addRow(QStringLiteral("Paper size:"), paper_box_);
    form->addRow(QStringLiteral("Orientation:"), orientation);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

PrinterSetup PrinterSetupDialog::choice() const {
    PrinterSetup setup;
    // Without printers the name stays empty, which apply_printer_setup takes as keeping the
    // present printer.
    if (printer_box_->isEnabled())
        setup.printer = printer_box_->currentText();
    setup.page_size = paper_box_->currentData().value<QPageSize>();
    setup.orientation = landscape_->isChecked() ? QPageLayout::Landscape : QPageLayout::Portrait;
    return setup;
}

void run_printer_setup(QWidget* parent, QPrinter& printer) {
    // exec() runs an event loop of its own, so the printer must outlive the dialog: it is read
    // before and written after.
    PrinterSetupDialog dialog(QPrinterInfo::availablePrinterNames(), printer_setup_of(printer),
                              parent);
    if (dialog.exec() == QDialog::Accepted)
        apply_printer_setup(printer, dialog.choice());
}

} // namespace quillon
