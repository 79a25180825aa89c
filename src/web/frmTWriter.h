#pragma once

#include "frmWebPage.h"

struct TSignInValues;
class TAppSettings;

// "快讯管理": the service's sign-in page for writing the trading news; no
// tool bar, no context menu.
class TfrmTWriter : public TfrmWebPage {
    Q_OBJECT
public:
    explicit TfrmTWriter(QWidget* parent = nullptr);

    static QString CaptionText();
    // "http://" + host + ":81/Signin.aspx"; empty without a usable host.
    static QUrl AddressFor(const TSignInValues& signIn, const TAppSettings& settings);
};
