/*
 * Gives tests of the department dialogs a filled database and the means to work a form as a user
 * would. SetUp adds departments, the super administrator and one top-up to the staff of the dialog
 * fixture. A test then opens a form with the Admin or Super context, fills and clicks its widgets
 * by object name, and reads the outcome from the tables with Value and the balance helpers.
 */
#pragma once

#include "../dialogs/CrmDialogFixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTest>

// The dialog fixture's staff with their departments: D001 (balance 1,000,
// 900 handed out to c01) and D002 (balance 500); D003 has no users.
class TDeptFixture : public TCrmDialogFixture {
protected:
    void SetUp() override {
        TCrmDialogFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const QList<QVariantList> depts = {
            {QStringLiteral("D001"), QStringLiteral("一部"), 1000, QStringLiteral("0,1,21")},
            {QStringLiteral("D002"), QStringLiteral("二部"), 500, QStringLiteral("0,21")},
            {QStringLiteral("D003"), QStringLiteral("三部"), 0, QStringLiteral("0")},
        };
        for (const QVariantList& d : depts)
            ASSERT_TRUE(FDb->Exec(QStringLiteral("INSERT INTO t_dept (DeptID, DeptName, SmsNum, "
                                                 "DeptEnumModule) VALUES (?, ?, ?, ?)"),
                                  d));
        ASSERT_TRUE(FDb->Exec(QStringLiteral("INSERT INTO t_operator (OperID, Type, DeptID) "
                                             "VALUES (?, ?, ?)"),
                              {QStringLiteral("root"), 99, QString()}));
        // The row and the balance set below belong together and must show the same 900. Change one
        // without the other and the history no longer explains the balance; D001 has 100 left to
        // hand out.
        ASSERT_TRUE(FDb->Exec(QStringLiteral("INSERT INTO T_SmsManage_Operator (IDate, IOperID, "
                                             "INums, IRemark) VALUES (?, ?, ?, ?)"),
                              {QStringLiteral("2026-01-05 08:00:00"), QStringLiteral("c01"), 900,
                               QStringLiteral("首批")}));
        ASSERT_TRUE(FDb->Exec(QStringLiteral("UPDATE t_operator SET SmsNum = 900 "
                                             "WHERE OperID = 'c01'")));
    }

    TCrmContext Admin() { return Context(QStringLiteral("adm1"), 3, QStringLiteral("D001")); }
    TCrmContext Super() { return Context(QStringLiteral("root"), 99, QString()); }

    // Returns -1 when no row is found, so a missing user or department cannot be mistaken for a
    // balance of 0.
    int Value(const QString& sql, const QVariantList& values) {
        QSqlQuery q = Run(sql, values);
        return q.next() ? q.value(0).toInt() : -1;
    }
    int UserBalance(const QString& operId) {
        return Value(QStringLiteral("SELECT SmsNum FROM t_operator WHERE OperID = ?"), {operId});
    }
    int DeptBalance(const QString& deptId) {
        return Value(QStringLiteral("SELECT SmsNum FROM t_dept WHERE DeptID = ?"), {deptId});
    }

    // Finds a widget by type and object name. A miss is recorded as a failure and gives nullptr,
    // so callers check the result before using it.
    template <class T> static T* Field(QWidget* form, const char* name) {
        T* w = form->findChild<T*>(QLatin1String(name));
        EXPECT_TRUE(w) << name;
        return w;
    }
    static void Click(QWidget* form, const char* name) {
        if (auto* b = Field<QPushButton>(form, name))
            QTest::mouseClick(b, Qt::LeftButton);
    }
    // Enters text so that the field's validator has its say, which setText would bypass. A single
    // character outside ASCII sends the whole text through insert: "D004" is typed key by key,
    // "四部" is inserted at once.
    static void Type(QWidget* form, const char* name, const QString& text) {
        if (auto* edit = Field<QLineEdit>(form, name)) {
            edit->clear();
            // Key clicks carry Latin-1 only; Chinese arrives as the input
            // method hands it over, through the validator all the same.
            bool latin = true;
            for (const QChar c : text)
                latin = latin && c.unicode() < 0x80;
            if (latin)
                QTest::keyClicks(edit, text);
            else
                edit->insert(text);
        }
    }
    // Gives one column's texts from top to bottom. Every row needs an item in that column, as the
    // pointer is used unchecked.
    static QStringList ColumnTexts(const QStandardItemModel* model, int column) {
        QStringList texts;
        for (int row = 0; row < model->rowCount(); ++row)
            texts << model->item(row, column)->text();
        return texts;
    }
};
