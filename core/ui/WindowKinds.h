// The kind table: every kind of window the program opens, finds or saves, with the interface its
// windows offer and the traits the framework reads. The names are the ones stored in saved
// window lists and layout rows; nothing else in the program writes them.
//
// A new window: declare its kind here (with the interface callers need of it, QWidget when they
// need none, and its traits), mark the window in its constructor with WindowKinds::mark(this,
// ItsKind) and register its factory with WindowFactory::registerKind(ItsKind, ...).
#pragma once

#include "core/ui/AccountWindows.h"
#include "core/ui/ArtEditor.h"
#include "core/ui/ClassTimeEditors.h"
#include "core/ui/ListWindows.h"
#include "core/ui/MenuTargets.h"
#include "core/ui/RecordWindows.h"
#include "core/ui/SizePicker.h"
#include "core/ui/WindowKind.h"

#include <QDialog>

// Each kind names only the traits it has; the others keep their defaults.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif

// Main list windows.
inline const WindowKind<MemberListWindow> MemberListKind{"frmStudents",
                                                         {.minimumTwips = {3000, 5000},
                                                          .asksExit = true,
                                                          .mainList = true,
                                                          .lazyFill = true,
                                                          .takesPictures = true,
                                                          .listsMembers = true,
                                                          .nameColumn = 2,
                                                          .priceColumn = 5,
                                                          .reportGroup = QStringLiteral("venue")}};
// The designators must stand in the order in which the traits are declared, as C++20 requires, so
// a trait added to an entry goes in its declared place and not simply at the end. Unlike the
// member list, this entry names no nameColumn, which therefore keeps its default. Minimum sizes
// are in twips, 1440 to the inch: 9200 by 3000 is about 613 by 200 pixels at 96 dpi.
inline const WindowKind<MonthWindow> MonthKind{"frmMonth",
                                               {.minimumTwips = {9200, 3000},
                                                .asksExit = true,
                                                .mainList = true,
                                                .lazyFill = true,
                                                .takesPictures = true,
                                                .listsMembers = true,
                                                .priceColumn = 5,
                                                .sortsEndOfListLast = true,
                                                .reportGroup = QStringLiteral("attend"),
                                                .dateControls = {QStringLiteral("vmonth")}}};
// The one entry that sets cancelsPromotion and memberKeyCell. It lists members as the member list
// and the month do, but gives neither a name column nor a price column, so code that reads those
// must cope with their defaults.
inline const WindowKind<EventWindow> EventKind{"frmEvent",
                                               {.minimumTwips = {6000, 2000},
                                                .asksExit = true,
                                                .mainList = true,
                                                .lazyFill = true,
                                                .takesPictures = true,
                                                .listsMembers = true,
                                                .cancelsPromotion = true,
                                                .memberKeyCell = QStringLiteral("memberk"),
                                                .reportGroup = QStringLiteral("event")}};
// A main list that does not set listsMembers or takesPictures: mainList alone says nothing about
// either, so code that wants member rows has to test listsMembers itself.
inline const WindowKind<ContractsWindow> ContractsKind{
    "frmContracts",
    {.minimumTwips = {5000, 3000},
     .asksExit = true,
     .mainList = true,
     .lazyFill = true,
     .reportGroup = QStringLiteral("contracts")}};

// Record windows and the dialogs the openers load.
inline const WindowKind<StudentWindow> StudentKind{"frmStudent",
                                                   {.reportGroup = QStringLiteral("student")}};
// Column numbers belong to the one kind: the price is in column 7 here and in column 5 of the
// member list and the month. It is also set without mainList, so a price column does not imply a
// main list.
inline const WindowKind<PaymentWindow> PaymentKind{
    "frmPayment", {.minimumTwips = {9000, 6000}, .priceColumn = 7}};
// ContractKind lists the same two date controls, but the entries are independent: a control
// renamed in one window has to be changed in that window's entry alone.
inline const WindowKind<ContractConfigDialog> ContractConfigKind{
    "dlgcontractconfig", {.dateControls = {QStringLiteral("vfrom"), QStringLiteral("vto")}}};
// The second type argument replaces the template's default. It has to be written out even where
// the interface is itself a QDialog, as in OptionsKind, because the first argument does not set
// it.
inline const WindowKind<FeeDialog, QDialog> FeeKind{"dlgfee"};
// One letter apart from ReportsKind, in the identifier and in the stored name. They are separate
// kinds with different interfaces, ReportWindow here and QWidget there; SupplierKind and
// DojangKind have the same kind of near twin.
inline const WindowKind<ReportWindow> ReportKind{"frmReport", {.minimumTwips = {9500, 4300}}};
inline const WindowKind<SupplierWindow> SupplierKind{
    "frmSupplier", {.minimumTwips = {8000, 5800}, .asksExit = true}};
// The report group is a name of its own, not derived from the kind's stored name: "purchorder"
// goes with "frmPurchaseOrder", and "vendor" with "frmSuppliers".
inline const WindowKind<PurchaseOrderWindow> PurchaseOrderKind{
    "frmPurchaseOrder",
    {.minimumTwips = {7590, 5000},
     .reportGroup = QStringLiteral("purchorder"),
     .dateControls = {QStringLiteral("ddate"), QStringLiteral("dsent")}}};
// With the second argument left out, the traits all keep their defaults.
inline const WindowKind<DojangWindow> DojangKind{"frmDojang"};
// The interface is called ClassTimeEditor while the stored name says dlgClassName. The string
// cannot follow a rename of the C++ type, because rows saved earlier still hold the old text.
inline const WindowKind<ClassTimeEditor> ClassNameKind{
    "dlgClassName", {.dateControls = {QStringLiteral("vstart"), QStringLiteral("vend")}}};
inline const WindowKind<HolidayEditor> HolidayKind{"dlgHoliday",
                                                   {.dateControls = {QStringLiteral("vmonth")}}};
// Not to be confused with EventKind: this is the dialog "dlgevent", that one the main list
// "frmEvent".
inline const WindowKind<EventDialog> EventDialogKind{"dlgevent",
                                                     {.dateControls = {QStringLiteral("mdate")}}};
inline const WindowKind<StockItemWindow> StockItemKind{"frmItemEdit"};
// This table writes inWindowMenu only to turn it off; an entry that leaves it out takes the
// default.
inline const WindowKind<SizePickerWindow> SizePickerKind{"dlgspecorder", {.inWindowMenu = false}};

// Windows the menus open, one of each.
inline const WindowKind<AccountWindow> AccountKind{
    "frmAccount",
    {.minimumTwips = {2000, 2000}, .asksExit = true, .reportGroup = QStringLiteral("accounts")}};
// With QWidget as the interface, callers that find this window through its kind can use it as a
// plain widget and no more. A caller that needs more has to change the type here first.
inline const WindowKind<QWidget> StockLibraryKind{"frmStockLibrary",
                                                  {.minimumTwips = {6000, 2000},
                                                   .inWindowMenu = false,
                                                   .reportGroup = QStringLiteral("stockitems")}};
// Asks on exit and yet stays out of the window menu: the two traits are set independently.
inline const WindowKind<QWidget> SuppliersKind{"frmSuppliers",
                                               {.minimumTwips = {5000, 4000},
                                                .asksExit = true,
                                                .inWindowMenu = false,
                                                .reportGroup = QStringLiteral("vendor")}};
// The lower-case spelling is part of the stored name, so it must not be tidied to match its
// neighbours.
inline const WindowKind<QWidget> TodoKind{
    "frmtodo",
    {.minimumTwips = {2000, 2000}, .dateControls = {QStringLiteral("ctDropDateNewTask")}}};
inline const WindowKind<ScheduleWindow> ScheduleKind{"frmSched",
                                                     {.minimumTwips = {7455, 6420},
                                                      .reportGroup = QStringLiteral("planner"),
                                                      .dateControls = {QStringLiteral("ctd")}}};
// The one entry that turns dragsText off.
inline const WindowKind<QWidget> ReportsKind{
    "frmReports", {.minimumTwips = {2000, 2000}, .dragsText = false, .inWindowMenu = false}};
inline const WindowKind<QWidget> ReportPreviewKind{"frmReportPreview",
                                                   {.minimumTwips = {6750, 4400}}};
inline const WindowKind<QWidget> FeesKind{"frmFees", {.minimumTwips = {3000, 2000}}};
inline const WindowKind<QWidget> DojangsKind{"frmDojangs", {.minimumTwips = {2000, 2000}}};
// QDialog serves as both arguments: callers need nothing beyond the dialog itself.
inline const WindowKind<QDialog, QDialog> OptionsKind{"frmOptions"};
inline const WindowKind<QDialog, QDialog> TipKind{"frmTip"};
inline const WindowKind<CustomFieldDialog, QDialog> AddCustomFieldKind{"dlgAddCustomField"};
inline const WindowKind<CancelClassDialog, QDialog> CancelClassKind{"dlgcancelclass"};
inline const WindowKind<ArtEditor, QDialog> StylesKind{"dlgStyles"};

// Dialogs and helpers that only need their traits.
inline const WindowKind<QWidget> FeeModifyKind{"dlgfeemodify", {.minimumTwips = {10000, 6000}}};
// Callers get a plain QWidget here, whereas ContractConfigKind, with the same date controls,
// offers an interface of its own.
inline const WindowKind<QWidget> ContractKind{
    "dlgContract", {.dateControls = {QStringLiteral("vfrom"), QStringLiteral("vto")}}};
// frmLoadup marks itself with this kind in its constructor, whether it then serves as splash,
// login window or About box, so the traits hold for all three.
inline const WindowKind<QWidget> LoadupKind{"frmLoadup", {.inWindowMenu = false}};
inline const WindowKind<QWidget> BackgroundKind{"frmback", {.inWindowMenu = false}};
inline const WindowKind<QWidget> HelpKind{"HelpWindow", {.inWindowMenu = false}};
// The one entry that sets ownedElsewhere.
inline const WindowKind<QWidget> ProgressKind{"frmProgress",
                                              {.inWindowMenu = false, .ownedElsewhere = true}};
// dlgWizard1 marks itself with this kind before it builds its controls.
inline const WindowKind<QWidget> WizardKind{"dlgWizard1"};
inline const WindowKind<QWidget> FamilyKind{"dlgFamily"};
inline const WindowKind<QWidget> CropKind{"dlgCrop"};
inline const WindowKind<QWidget> StudentPopupKind{"frmstudentpopup", {.inWindowMenu = false}};
inline const WindowKind<QWidget> ContractTypeKind{"dlgcontracttype"};
inline const WindowKind<QWidget> DelayToKind{"dlgdelayto"};
inline const WindowKind<QWidget> SchedulePaymentKind{"dlgschedpay"};
inline const WindowKind<QWidget> ScanEnrolmentKind{"dlgaddscan", {.inWindowMenu = false}};
inline const WindowKind<QWidget> DeviceQueryKind{"dlgquerytessory", {.inWindowMenu = false}};

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
