-- CRM tables shared by the reference central server and the CRM windows.
-- Plain types only, so the same text runs on SQLite and PostgreSQL:
-- booleans are SMALLINT 0/1, dates are TIMESTAMP written as
-- 'yyyy-MM-dd hh:mm:ss', identities are given by the writer.
-- Statements are separated by semicolons at the end of a line.

CREATE TABLE IF NOT EXISTS T_OperType (
  TypeID   INTEGER NOT NULL PRIMARY KEY,
  TypeName VARCHAR(50)
);

CREATE TABLE IF NOT EXISTS t_dept (
  DeptID         VARCHAR(4) NOT NULL PRIMARY KEY,
  DeptName       VARCHAR(100),
  DeptEnumModule VARCHAR(100),
  ChatRoomNums   INTEGER DEFAULT 0,
  ChatManNums    INTEGER DEFAULT 0,
  Notes          VARCHAR(100),
  SmsNum         INTEGER DEFAULT 0
);

-- Account IDs are longer than the historical six characters so that the
-- demo accounts (customer01, manager01) fit.
CREATE TABLE IF NOT EXISTS t_operator (
  OperID     VARCHAR(20) NOT NULL PRIMARY KEY,
  OperName   VARCHAR(30),
  OperSex    SMALLINT DEFAULT 0,
  Type       INTEGER NOT NULL,
  EnumModule VARCHAR(100),
  DeptID     VARCHAR(4),
  Notes      VARCHAR(500),
  Mobile1    VARCHAR(20),
  UseFlag    SMALLINT DEFAULT 1,
  IBTeach    SMALLINT DEFAULT 0,
  SmsNum     INTEGER DEFAULT 0,
  RegDate    TIMESTAMP,
  Custname   VARCHAR(20),
  logintimes INTEGER DEFAULT 0,
  LoginDate  TIMESTAMP,
  UpOperID   VARCHAR(20),
  password   VARCHAR(200)
);

-- One row per relation between an expert and a follower (customer or
-- CTA-IB agent); GetSms 1: the follower gets the expert's instructions by SMS.
CREATE TABLE IF NOT EXISTS t_userrel (
  expertid VARCHAR(20) NOT NULL,
  custid   VARCHAR(20) NOT NULL,
  GetSms   SMALLINT DEFAULT 0
);

-- Rooms of the interaction platform with their teaching course times.
CREATE TABLE IF NOT EXISTS T_ChatRoom (
  RoomID     INTEGER NOT NULL PRIMARY KEY,
  RoomName   VARCHAR(50),
  UserID     VARCHAR(20),
  CreateTime VARCHAR(50),
  SDate      TIMESTAMP,
  EDate      TIMESTAMP
);

CREATE TABLE IF NOT EXISTS T_SmsManage_Dept (
  PID      INTEGER NOT NULL PRIMARY KEY,
  IDate    TIMESTAMP,
  IDeptID  VARCHAR(4),
  INums    INTEGER,
  IRemark  VARCHAR(500)
);

CREATE TABLE IF NOT EXISTS T_SmsManage_Operator (
  PID      INTEGER NOT NULL PRIMARY KEY,
  IDate    TIMESTAMP,
  IOperID  VARCHAR(20),
  INums    INTEGER,
  IRemark  VARCHAR(500)
);
