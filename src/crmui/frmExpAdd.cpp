/*
 * Edits one expert in a dialog whose fields are filled from FRecord and read back into a copy of
 * it. OpenNew and OpenExisting set FNo and FRecord, fill the pickers, show the record and open the
 * dialog; Confirm checks the input and asks, then Save inserts or updates depending on whether FNo
 * is set. The photo takes a path of its own: it is uploaded and its name stored at once, without
 * waiting for the record to be saved.
 */
#include "frmExpAdd.h"

#include "CrmForms.h"
#include "frmGoods.h"

#include <CrmLookups.h>
#include <CrmPickers.h>
#include <CustomerRecord.h>
#include <MessageBoxService.h>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryFile>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

// Line edits and most other inputs bear the name of their database column; FLines uses the same
// names as keys, which lets ShowRecord and ReadRecord treat the lines in a loop.
TfrmExpAdd::TfrmExpAdd(const TCrmContext& ctx, const TExpertPhotoPlace& place, QWidget* parent)
    : QDialog(parent), FCtx(ctx), FFtp(new TExpertPhotoFtp(place, this)) {
    setObjectName(QStringLiteral("frmExpAdd"));
    setWindowTitle(QStringLiteral("专家信息"));

    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("pnlExpert"));
    // Two columns, so the dialog fits a 768-pixel-high screen.
    auto* columns = new QHBoxLayout(panel);
    auto* form = new QFormLayout;
    columns->addLayout(form, 1);

    FCta = new QComboBox(panel);
    FCta->setObjectName(QStringLiteral("operid"));
    form->addRow(QStringLiteral("CTA账号"), FCta);
    // FillPickers hides this row unless the user type is 99. The refill below hangs on activated,
    // which Qt emits for a user's choice but not for setCurrentIndex, so showing a record does not
    // set it off.
    FDept = new QComboBox(panel);
    FDept->setObjectName(QStringLiteral("DeptID"));
    FDept->setToolTip(QStringLiteral("所属部门"));
    form->addRow(QStringLiteral("所属部门"), FDept);
    // A super administrator's expert takes an account of the chosen department.
    connect(FDept, &QComboBox::activated, this,
            [this] { FillCta(FDept->currentData().toString()); });
    AddLine(QStringLiteral("ExpName"), QStringLiteral("姓名"), panel);
    form->addRow(QStringLiteral("姓名"), FLines.value(QStringLiteral("ExpName")));
    FSex = new QComboBox(panel);
    FSex->setObjectName(QStringLiteral("Sex"));
    FSex->addItems({QStringLiteral("男"), QStringLiteral("女")});
    form->addRow(QStringLiteral("性别"), FSex);
    QLineEdit* age = AddLine(QStringLiteral("Age"), QStringLiteral("年龄"), panel);
    // ReadRecord converts this text with toInt, which gives 0 for text it cannot parse, so typing
    // is held to whole numbers.
    age->setValidator(new QIntValidator(0, 200, age));
    form->addRow(QStringLiteral("年龄"), age);
    FTradeMethod = new QComboBox(panel);
    FTradeMethod->setObjectName(QStringLiteral("TradeMethod"));
    // The blank entry stands for no method and shifts the words by one: code 0 sits at index 1,
    // code 3 at index 4.
    FTradeMethod->addItem(QString());
    FTradeMethod->addItems(CrmCodeWords(TCrmCode::TradeMethod));
    form->addRow(QStringLiteral("交易手法"), FTradeMethod);
    FGoodsNames = new QLineEdit(panel);
    // Shows names only and cannot be typed in; the codes that get saved are kept in FGoodsCodes.
    FGoodsNames->setObjectName(QStringLiteral("TradeGoodsNames"));
    FGoodsNames->setReadOnly(true);
    FGoodsButton = new QToolButton(panel);
    FGoodsButton->setObjectName(QStringLiteral("btnGoods"));
    FGoodsButton->setText(QStringLiteral("…"));
    connect(FGoodsButton, &QToolButton::clicked, this, &TfrmExpAdd::ChooseGoods);
    auto* goods = new QHBoxLayout;
    goods->setSpacing(0);
    goods->addWidget(FGoodsNames, 1);
    goods->addWidget(FGoodsButton);
    form->addRow(QStringLiteral("交易品种"), goods);
    form->addRow(QStringLiteral("地址"),
                 AddLine(QStringLiteral("Addr"), QStringLiteral("地址"), panel));
    FIntro = new QPlainTextEdit(panel);
    FIntro->setObjectName(QStringLiteral("Intro"));
    // QPlainTextEdit has no length limit of its own, unlike the line edits, so the column's width
    // is enforced separately.
    LimitPlainTextLength(FIntro, TExpertRecord::MaxLength(QStringLiteral("Intro")));
    form->addRow(QStringLiteral("简介"), FIntro);

    FPreview = new TExpertPhotoView(panel);
    FPreview->setObjectName(QStringLiteral("photo"));
    FPhotoButton = new QPushButton(QStringLiteral("更新专家照片"), panel);
    FPhotoButton->setObjectName(QStringLiteral("btnPhoto"));
    // Push buttons in a dialog are auto-default, so Enter could otherwise press this one and open
    // the file dialog.
    FPhotoButton->setAutoDefault(false);
    connect(FPhotoButton, &QPushButton::clicked, this, &TfrmExpAdd::ChoosePhoto);
    auto* photo = new QVBoxLayout;
    photo->addWidget(FPreview);
    photo->addWidget(FPhotoButton);
    // From here on form means the right-hand column, and the rows added below go there.
    form = new QFormLayout;
    columns->addLayout(form, 1);
    form->addRow(QStringLiteral("照片"), photo);

    form->addRow(QStringLiteral("身份证"),
                 AddLine(QStringLiteral("IdCard"), QStringLiteral("身份证"), panel));
    form->addRow(QStringLiteral("从业资格证"),
                 AddLine(QStringLiteral("ExpCard"), QStringLiteral("从业资格证"), panel));
    FBirthday = new TCrmDateEdit(panel);
    FBirthday->setObjectName(QStringLiteral("Birthday"));
    form->addRow(QStringLiteral("生日"), FBirthday);
    form->addRow(QStringLiteral("固话"),
                 AddLine(QStringLiteral("Phone1"), QStringLiteral("固话"), panel));
    form->addRow(QStringLiteral("手机"),
                 AddLine(QStringLiteral("Mobile1"), QStringLiteral("手机"), panel));
    FRegDate = new TCrmDateEdit(panel);
    FRegDate->setObjectName(QStringLiteral("RegDate"));
    form->addRow(QStringLiteral("登记日期"), FRegDate);
    FNotes = new QPlainTextEdit(panel);
    FNotes->setObjectName(QStringLiteral("Notes"));
    LimitPlainTextLength(FNotes, TExpertRecord::MaxLength(QStringLiteral("Notes")));
    FNotes->setMaximumHeight(60);
    form->addRow(QStringLiteral("备注"), FNotes);

    auto* buttons = new QDialogButtonBox(this);
    auto* ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("okButton"));
    auto* cancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    // "确定" asks first; only the answer closes the dialog.
    connect(ok, &QPushButton::clicked, this, &TfrmExpAdd::Confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panel);
    layout->addWidget(buttons);
    TCrmFormKeys::Install(this);
}

// Creates the field and registers it in FLines, but leaves placing it to the caller. The column
// name must be one TExpertRecord knows, since the text is read from and written to the record
// under it. A width of 0 or less leaves Qt's default limit.
QLineEdit* TfrmExpAdd::AddLine(const QString& column, const QString& caption, QWidget* panel) {
    auto* line = new QLineEdit(panel);
    line->setObjectName(column);
    line->setToolTip(caption);
    if (const int width = TExpertRecord::MaxLength(column); width > 0)
        line->setMaxLength(width);
    FLines.insert(column, line);
    return line;
}

// Rebuilds the account list for a department and keeps the present choice if the new list still
// has it. The expert's own account is passed along from FRecord, so FRecord must be set before
// this runs.
void TfrmExpAdd::FillCta(const QString& dept) {
    QString error;
    const QString own = FRecord.Value(QStringLiteral("operid")).toString();
    const QString chosen = FCta->currentData().toString();
    FCta->clear();
    FCta->addItem(QString(), QString());
    for (const TCrmPickItem& item : CrmExpertCtaChoices(FCtx.Db(), dept, own, &error))
        FCta->addItem(QStringLiteral("%1  %2").arg(item.ID, item.Name), item.ID);
    if (!error.isEmpty())
        ShowError(error);
    // findData gives -1 when the earlier choice is not in the new list; max turns that into 0, the
    // blank entry.
    FCta->setCurrentIndex(std::max(0, FCta->findData(chosen)));
}

// Needs FRecord in place and must come before ShowRecord, which can select only entries that
// already exist.
void TfrmExpAdd::FillPickers() {
    QString error;
    const QString dept = FRecord.Value(QStringLiteral("DeptID")).toString();
    // Emptied first so that FillCta finds no earlier choice to keep, as the dialog may be opened
    // again for another expert.
    FCta->clear();
    // User type 99 gets the accounts of the expert's department, or of the user's own if the
    // record names none. Other users get those of their own department.
    FillCta(FCtx.SignIn.UserType == 99 && !dept.isEmpty() ? dept : FCtx.SignIn.DeptID);
    FDept->clear();
    const bool super = FCtx.SignIn.UserType == 99;
    if (super) {
        for (const TCrmPickItem& item : CrmDeptChoices(FCtx.Db(), &error))
            FDept->addItem(QStringLiteral("%1  %2").arg(item.ID, item.Name), item.ID);
        if (!error.isEmpty())
            ShowError(error);
    }
    FDept->setVisible(super);
    // Hiding the combo box alone would leave its caption behind. The panel has two form layouts,
    // so the one that holds the box is looked up before its whole row is switched.
    for (auto* form : FDept->parentWidget()->findChildren<QFormLayout*>())
        if (form->indexOf(FDept) >= 0)
            form->setRowVisible(FDept, super);
}

// Overwrites every field, so nothing from an earlier opening remains. Null columns show as empty
// text.
void TfrmExpAdd::ShowRecord() {
    auto text = [&](const QString& column) { return FRecord.Value(column).toString(); };
    for (auto it = FLines.cbegin(); it != FLines.cend(); ++it)
        it.value()->setText(text(it.key()));
    FCta->setCurrentIndex(std::max(0, FCta->findData(text(QStringLiteral("operid")))));
    // With no match the index becomes -1, and ReadRecord then leaves the stored department alone.
    FDept->setCurrentIndex(FDept->findData(text(QStringLiteral("DeptID"))));
    const QVariant sex = FRecord.Value(QStringLiteral("Sex"));
    // The list runs 男, 女: a stored 0 selects index 1, while null or another number selects index
    // 0.
    FSex->setCurrentIndex(!sex.isNull() && sex.toInt() == 0 ? 1 : 0);
    const QVariant method = FRecord.Value(QStringLiteral("TradeMethod"));
    // Null becomes -1 and shows blank. A stored 2 selects index 3, past the blank entry; a stored
    // 7 has no word and shows blank.
    const int m = method.isNull() ? -1 : method.toInt();
    FTradeMethod->setCurrentIndex(m >= 0 && m <= 3 ? m + 1 : 0);
    FIntro->setPlainText(text(QStringLiteral("Intro")));
    FNotes->setPlainText(text(QStringLiteral("Notes")));
    FBirthday->SetValue(CrmDateOf(FRecord.Value(QStringLiteral("Birthday"))));
    FRegDate->SetValue(CrmDateOf(FRecord.Value(QStringLiteral("RegDate"))));
    FGoodsCodes = text(QStringLiteral("TradeGoods"));
    ShowGoods();
    FPreview->ShowUrl(FFtp->Place().PhotoUrl(text(QStringLiteral("Photo"))));
    // A photo's file name is built from the expert's number, so an expert not yet inserted cannot
    // have one uploaded.
    FPhotoButton->setVisible(FNo.has_value());
}

// Starts from FRecord and puts the fields over it; FRecord itself stays unchanged until a save
// succeeds. Emptied fields are written as null, not as empty text or 0.
TExpertRecord TfrmExpAdd::ReadRecord() const {
    // Columns the dialog does not show keep their values.
    TExpertRecord record = FRecord;
    for (auto it = FLines.cbegin(); it != FLines.cend(); ++it) {
        const QString value = it.value()->text().trimmed();
        if (it.key() == QLatin1String("Age"))
            record.Set(it.key(), value.isEmpty() ? QVariant() : QVariant(value.toInt()));
        else
            record.Set(it.key(), value.isEmpty() ? QVariant() : QVariant(value));
    }
    const QString cta = FCta->currentData().toString();
    record.Set(QStringLiteral("operid"), cta.isEmpty() ? QVariant() : QVariant(cta));
    // Other users have no department list to choose from, so the DeptID already in the record
    // stands.
    if (FCtx.SignIn.UserType == 99 && FDept->currentIndex() >= 0)
        record.Set(QStringLiteral("DeptID"), FDept->currentData());
    record.Set(QStringLiteral("Sex"), TextToSex(FSex->currentText()));
    // A stored code without a word of its own (7) shows blank and survives
    // unless a word is chosen.
    const QVariant stored = FRecord.Value(QStringLiteral("TradeMethod"));
    // Tells a blank the user chose from a blank shown for want of a word. With index 0, a stored 2
    // is cleared to null, while a stored 7 meets neither branch and is kept. Index 3 writes 2 in
    // either case.
    const bool storedHasWord = !stored.isNull() && stored.toInt() >= 0 && stored.toInt() <= 3;
    const int chosen = FTradeMethod->currentIndex();
    if (chosen > 0)
        record.Set(QStringLiteral("TradeMethod"), chosen - 1);
    else if (stored.isNull() || storedHasWord)
        record.Set(QStringLiteral("TradeMethod"), QVariant());
    record.Set(QStringLiteral("TradeGoods"),
               FGoodsCodes.isEmpty() ? QVariant() : QVariant(FGoodsCodes));
    // Intro and notes keep their spaces and line breaks, unlike the single lines, which are
    // trimmed.
    const QString intro = FIntro->toPlainText();
    record.Set(QStringLiteral("Intro"), intro.isEmpty() ? QVariant() : QVariant(intro));
    const QString notes = FNotes->toPlainText();
    record.Set(QStringLiteral("Notes"), notes.isEmpty() ? QVariant() : QVariant(notes));
    record.Set(QStringLiteral("Birthday"),
               FBirthday->IsEmpty() ? QVariant() : QVariant(FBirthday->Value()));
    record.Set(QStringLiteral("RegDate"),
               FRegDate->IsEmpty() ? QVariant() : QVariant(FRegDate->Value()));
    return record;
}

// The record is made before the pickers are filled and shown, since both steps read it. open()
// returns at once; the result comes through the Saved signal.
void TfrmExpAdd::OpenNew() {
    FNo.reset();
    FRecord = TExpertRecord::NewFor(FCtx.SignIn.DeptID, QDate::currentDate());
    FillPickers();
    ShowRecord();
    open();
}

// If loading fails, the dialog is not opened, and FNo and FRecord keep their former values.
void TfrmExpAdd::OpenExisting(qint64 no) {
    QString error;
    const std::optional<TExpertRecord> record =
        TExpertStore(FCtx.Db(), FCtx.Dialect()).Load(no, &error);
    if (!record) {
        ShowError(error);
        return;
    }
    FNo = no;
    FRecord = *record;
    FillPickers();
    ShowRecord();
    open();
}

// Turns FGoodsCodes into names with a goods list read anew on each call. Call it after each change
// of the codes, or the line shows the old names.
void TfrmExpAdd::ShowGoods() {
    QString error;
    const QList<TCrmGoods> goods = CrmLoadGoods(FCtx.Db(), &error);
    if (!error.isEmpty())
        ShowError(error);
    FGoodsNames->setText(GoodsCodesToNames(goods, FGoodsCodes));
}

void TfrmExpAdd::ChooseGoods() {
    FGoodsCodes = PickGoods(FCtx, FGoodsCodes, this);
    ShowGoods();
}

// A name of spaces alone counts as missing. The first failed check puts the cursor in its field
// and ends the attempt; Save runs only from the answer to the question.
void TfrmExpAdd::Confirm() {
    if (FLines.value(QStringLiteral("ExpName"))->text().trimmed().isEmpty()) {
        TMessageBoxService::OpenInfo(this, QStringLiteral("姓名必须填写！"));
        FLines.value(QStringLiteral("ExpName"))->setFocus();
        return;
    }
    if (FRegDate->IsEmpty()) {
        TMessageBoxService::OpenInfo(this, QStringLiteral("登记日期必须填写！"));
        FRegDate->setFocus();
        return;
    }
    AskConfirmSave(this, [this] { Save(); });
}

// A failure leaves the dialog open with its input intact, so the user can try again.
void TfrmExpAdd::Save() {
    const TExpertStore store(FCtx.Db(), FCtx.Dialect());
    const TExpertRecord record = ReadRecord();
    QString error;
    if (FNo) {
        if (!store.Update(*FNo, record, &error)) {
            ShowError(error);
            return;
        }
    } else {
        const std::optional<qint64> no = store.Insert(record, &error);
        if (!no) {
            ShowError(error);
            return;
        }
        // Later steps rely on the number: the signal carries it, and a further save would update
        // this row instead of inserting another.
        FNo = no;
    }
    FRecord = record;
    // Sent before accept, so listeners hear of the saved expert while the dialog is still open.
    emit Saved(*FNo);
    accept();
}

// The file dialog does not block; UploadPhoto runs when a file is picked, and cancelling leaves
// everything as it was.
void TfrmExpAdd::ChoosePhoto() {
    auto* dialog = new QFileDialog(
        this, QStringLiteral("更新专家照片"), QDir::homePath(),
        QStringLiteral("*.bmp *.jpg *.jpeg *.png *.gif (*.bmp *.jpg *.jpeg *.png *.gif)"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    connect(dialog, &QFileDialog::fileSelected, this, &TfrmExpAdd::UploadPhoto);
    dialog->open();
}

// Puts the link page and the photo on the server, then records the photo's name. The account comes
// from the combo box as it stands, saved or not, because the page is named after it. PhotoUploaded
// reports the outcome, except when the account or expert number is missing or a transfer is still
// running.
void TfrmExpAdd::UploadPhoto(const QString& path) {
    const QString cta = FCta->currentData().toString().trimmed();
    if (cta.isEmpty()) {
        TMessageBoxService::OpenInfo(this,
                                     QStringLiteral("专家设置必须设置CTA账号后方可上传头像！"));
        return;
    }
    if (!FNo || FFtp->Busy())
        return;
    if (const std::optional<QString> refusal = ExpertPhotoRefusal(path)) {
        TMessageBoxService::OpenInfo(this, *refusal);
        emit PhotoUploaded(false);
        return;
    }
    const qint64 no = *FNo;
    const QString photo = ExpertPhotoName(no, path);
    const QString old = StoredPhoto().trimmed();
    // The link page goes up from a private temporary file, never from the
    // program's folder.
    auto page = std::make_shared<QTemporaryFile>();
    // The page is uploaded by file name, so its text must be flushed to disk before the transfer
    // reads it.
    if (!page->open() ||
        page->write(ExpertLinkPage(FFtp->Place().PageHost(), cta, photo).toUtf8()) < 0 ||
        !page->flush()) {
        ShowError(page->errorString());
        emit PhotoUploaded(false);
        return;
    }
    QList<TFtpPhotoStep> steps;
    // When the new name equals the old one, the photo goes up under that name and no separate
    // delete is queued.
    if (!old.isEmpty() && old != photo)
        steps << TFtpPhotoStep::Delete(old);
    steps << TFtpPhotoStep::PutIfAbsent(page->fileName(), ExpertPageName(cta))
          << TFtpPhotoStep::Put(path, photo);
    // Stays off during the transfer; the callback turns it on again whether or not the upload
    // worked.
    FPhotoButton->setEnabled(false);
    // Capturing page keeps the temporary file alive until the transfer has ended, as
    // QTemporaryFile removes its file when destroyed.
    FFtp->Run(steps, [this, page, no, photo, old, path](const TFtpPhotoResult& result) {
        FPhotoButton->setEnabled(true);
        if (!result.Ok) {
            // A cancelled password prompt is no failure to report.
            if (!result.Error.isEmpty())
                ShowError(result.Error);
            emit PhotoUploaded(false);
            return;
        }
        // An unchanged name needs no database write, since the row already points to it.
        if (old != photo) {
            QString error;
            if (!TExpertStore(FCtx.Db(), FCtx.Dialect()).SetPhoto(no, photo, &error)) {
                ShowError(error);
                emit PhotoUploaded(false);
                return;
            }
            // Without this, a later save would copy the old photo name from FRecord back into the
            // database through ReadRecord.
            FRecord.Set(QStringLiteral("Photo"), photo);
        }
        // The picture is shown from the chosen local file, so it need not be fetched back from the
        // server.
        FPreview->ShowFile(path);
        TMessageBoxService::OpenInfo(this, QStringLiteral("专家图片更新完毕！"));
        emit PhotoUploaded(true);
    });
}

void TfrmExpAdd::ShowError(const QString& error) {
    qWarning("CRM expert: %s", qPrintable(error));
    TMessageBoxService::OpenError(this, error, QStringLiteral("错误"));
}
