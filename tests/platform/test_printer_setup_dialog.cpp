// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
// The printer-setup dialog: printer, paper size and orientation, applied to a real QPrinter
// on OK and not on Cancel, and reached from the notes' "printer  setup ..." handler.

#include "platform/printer_setup_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QPrinter>
#include <QRadioButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace quillon;

namespace {

// Checks the dialog through its own widgets and through run_printer_setup. The first two tests
// build it from a PrinterSetup and read choice() without showing it. The last one lets
// run_printer_setup open it modally, answers it from a timer, and then reads the page layout of a
// QPrinter.
TEST(PrinterSetupDialog, OffersThePrintersThePaperAndTheOrientation) {
    // The current printer is second in the list, so a dialog that simply kept the first entry
    // would fail.
    const PrinterSetup current{"Office laser", QPageSize(QPageSize::A4), QPageLayout::Portrait};
    PrinterSetupDialog dialog({"Label printer", "Office laser"}, current);
    EXPECT_TRUE(dialog.printer_box().isEnabled());
    EXPECT_EQ(dialog.printer_box().count(), 2);
    EXPECT_EQ(dialog.printer_box().currentText(), "Office laser");
    EXPECT_EQ(dialog.paper_box().currentText(), QPageSize::name(QPageSize::A4));
    EXPECT_TRUE(dialog.portrait_button().isChecked());

    dialog.printer_box().setCurrentText("Label printer");
    dialog.paper_box().setCurrentText(QPageSize::name(QPageSize::A5));
    dialog.landscape_button().setChecked(true);
    const PrinterSetup chosen = dialog.choice();
    EXPECT_EQ(chosen.printer, "Label printer");
    EXPECT_EQ(chosen.page_size.id(), QPageSize::A5);
    EXPECT_EQ(chosen.orientation, QPageLayout::Landscape);
}

TEST(PrinterSetupDialog, WithoutPrintersThePrinterStaysAndAnOwnPaperSizeIsKept) {
    // 100 by 150 mm under its own name, a size the dialog has to carry through choice() unchanged.
    const QPageSize own(QSizeF(100, 150), QPageSize::Millimeter, "Card");
    PrinterSetupDialog dialog({}, {QString(), own, QPageLayout::Landscape});
    EXPECT_FALSE(dialog.printer_box().isEnabled());
    const PrinterSetup chosen = dialog.choice();
    EXPECT_TRUE(chosen.printer.isEmpty());
    // isEquivalentTo compares the dimensions and disregards the name.
    EXPECT_TRUE(chosen.page_size.isEquivalentTo(own));
    EXPECT_EQ(chosen.orientation, QPageLayout::Landscape);
}

// The notes' handler shows this dialog; OK applies the choice, Cancel leaves the printer.
TEST(PrinterSetupDialog, NotesHandlerAppliesOkAndIgnoresCancel) {
    QPrinter printer(QPrinter::HighResolution);
    // PDF output needs no installed printer.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    const auto answer = [](bool ok) {
        // The timer has to be set before run_printer_setup, which blocks until the dialog closes;
        // it fires inside the dialog's event loop. The flag is captured by value because answer
        // has returned by then.
        QTimer::singleShot(50, [ok] {
            auto* dialog = dynamic_cast<PrinterSetupDialog*>(QApplication::activeModalWidget());
            if (!dialog) { // not our dialog: close whatever is open, the test fails below
                // Without this, another modal window would keep its loop running and the test
                // would hang.
                if (QApplication::activeModalWidget())
                    QApplication::activeModalWidget()->close();
                return;
            }
            // Both answers make the same changes first, so the outcome depends purely on accept or
            // reject.
            dialog->paper_box().setCurrentText(QPageSize::name(QPageSize::Letter));
            dialog->landscape_button().setChecked(true);
            ok ? dialog->accept() : dialog->reject();
        });
    };
    // Cancel goes first, while the printer still has A4 and portrait; the OK round then starts
    // from those same values.
    answer(false);
    run_printer_setup(nullptr, printer);
    EXPECT_EQ(printer.pageLayout().pageSize().id(), QPageSize::A4);
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Portrait);
    answer(true);
    run_printer_setup(nullptr, printer);
    EXPECT_EQ(printer.pageLayout().pageSize().id(), QPageSize::Letter);
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
}

} // namespace
