#pragma once

#include <QString>

class QWidget;

// The main window's entry to the web pages. It passes the tab title
// ("交易指南", "我的资讯", "我的研究", "我的百科", "我的活动", "我的专家",
// "导航管理"; see WebPageAddress.h for the constants; and the news pages
// "交易快讯" and "快讯管理") and gets a new page
// widget to put into the tab, or nullptr for an unknown title.
//
// The page reads its start address from SignIn() and TAppSettings when it is
// created and loads it when it is first shown. The browser engine is started
// only then: creating the widget costs no engine start-up, so pages can be
// created eagerly without slowing the program's first paint. Deleting the
// widget (closing the tab) frees the browser.
//
// "我的百科" and "我的活动" need SignIn().KnowledgeUrl / ActivitiesUrl; the
// main window checks them before (and shows its own error box); a page made
// without one shows a blank page.
QWidget* CreateWebPage(const QString& caption, QWidget* parent = nullptr);
