#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <map>

class TZelAppClient;
class TJsonObject;

// Turns one JSON command line, such as {"cmd":"SendMes","roomid":7,
// "content":"hi"}, into the client object's send operation. Each command
// names its fields with their JSON types; a missing field means empty, 0 or
// false, and an unknown field or a field of the wrong type is an error, so a
// typo never sends something the operator did not mean.
class TCliCommands {
public:
    explicit TCliCommands(TZelAppClient& client);

    // Runs one line; returns an empty string on success, else the reason.
    QString Run(const QString& line);

    // "Name field:type ..." lines for --help.
    QStringList Describe() const;

private:
    enum class TFieldType { String, Integer, Boolean };
    struct TCommand {
        std::map<QString, TFieldType> fields;
        std::function<void(const TJsonObject&)> run;
    };
    void Add(const QString& name, std::map<QString, TFieldType> fields,
             std::function<void(const TJsonObject&)> run);
    void AddAll();

    TZelAppClient& FClient;
    std::map<QString, TCommand> FCommands;
};
