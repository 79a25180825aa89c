/*
 * Opens the news sign-in page on the port given by ExpertWebPort(); AddressFor takes its inputs as
 * arguments, so the address can be worked out without creating a widget.
 */
#include "frmTWriter.h"

#include "AppSettings.h"
#include "SignInValues.h"
#include "WebPageAddress.h"

TfrmTWriter::TfrmTWriter(QWidget* parent) : TfrmWebPage(CaptionText(), parent) {
    SetStartUrl(AddressFor(SignIn(), TAppSettings()));
    SetContextMenuEnabled(false);
}

QString TfrmTWriter::CaptionText() {
    return QStringLiteral("快讯管理");
}

QUrl TfrmTWriter::AddressFor(const TSignInValues& signIn, const TAppSettings& settings) {
    return WebServiceUrl(signIn.ServerHost, settings.ExpertWebPort(),
                         QStringLiteral("/Signin.aspx"), {});
}
