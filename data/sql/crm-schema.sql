-- CRM tables shared by the reference central server and the CRM windows.
-- Plain types only, so the same text runs on SQLite as it stands and on
-- PostgreSQL and SQL Server after the CRM's dialect rewrites two spellings:
-- an identity column is spelled INTEGER PRIMARY KEY AUTOINCREMENT, and
-- TIMESTAMP becomes DATETIME on SQL Server (where TIMESTAMP is a row
-- version). Booleans are SMALLINT 0/1, dates are written as
-- 'yyyy-MM-dd hh:mm:ss'.
-- Statements end with a semicolon, and none appears inside a statement,
-- since the readers split the text there.
-- Every user ID column is as wide as t_operator.OperID, so no ID is cut.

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

-- SMS top-ups of a department and of a user.
CREATE TABLE IF NOT EXISTS T_SmsManage_Dept (
  PID      INTEGER PRIMARY KEY AUTOINCREMENT,
  IDate    TIMESTAMP,
  IDeptID  VARCHAR(4),
  INums    INTEGER,
  IRemark  VARCHAR(500)
);

CREATE TABLE IF NOT EXISTS T_SmsManage_Operator (
  PID      INTEGER PRIMARY KEY AUTOINCREMENT,
  IDate    TIMESTAMP,
  IOperID  VARCHAR(20),
  INums    INTEGER,
  IRemark  VARCHAR(500)
);

CREATE INDEX IF NOT EXISTS t_operator_dept ON t_operator (DeptID, OperID);
CREATE INDEX IF NOT EXISTS t_operator_up ON t_operator (UpOperID);
-- A mobile number names one user (SMS replies find their sender by it);
-- an empty one is no number, so any number of users may leave it blank.
CREATE UNIQUE INDEX IF NOT EXISTS t_operator_mobile ON t_operator (Mobile1) WHERE Mobile1 <> '';
CREATE INDEX IF NOT EXISTS t_userrel_expert ON t_userrel (expertid, custid);
CREATE INDEX IF NOT EXISTS t_userrel_cust ON t_userrel (custid);

-- Goods the customers and experts trade: code, name, unit, exchange.
CREATE TABLE IF NOT EXISTS t_goods (
  typeen VARCHAR(20) NOT NULL PRIMARY KEY,
  type   VARCHAR(50),
  unit   VARCHAR(20),
  belong VARCHAR(50)
);

-- Customers, owned by a staff user (BOperID). OperID is the customer's own
-- account once one exists. TradeGoods is a comma list of goods codes.
CREATE TABLE IF NOT EXISTS t_customer (
  No           INTEGER PRIMARY KEY AUTOINCREMENT,
  OperID       VARCHAR(20),
  BOperID      VARCHAR(20),
  Property     INTEGER DEFAULT 0,
  CustName     VARCHAR(60),
  Sex          SMALLINT DEFAULT 1,
  Trait        INTEGER,
  IdCard       VARCHAR(30),
  Phone1       VARCHAR(30),
  Phone2       VARCHAR(30),
  Mobile1      VARCHAR(30),
  Mobile2      VARCHAR(30),
  Birthday     TIMESTAMP,
  Age          INTEGER,
  Place        VARCHAR(30),
  Addr         VARCHAR(100),
  PNotes       VARCHAR(500),
  Corp         VARCHAR(100),
  CorpCustName VARCHAR(60),
  CorpConName  VARCHAR(60),
  CorpAddr     VARCHAR(100),
  CorpPhone1   VARCHAR(30),
  CorpPhone2   VARCHAR(30),
  CorpMobile1  VARCHAR(30),
  CNotes       VARCHAR(500),
  TradeGoods   VARCHAR(100),
  Moneys       INTEGER DEFAULT 0,
  TradeNotes   VARCHAR(500),
  RegDate      TIMESTAMP,
  OpenDate     TIMESTAMP,
  IfTrade      SMALLINT DEFAULT 0,
  IfLumora     SMALLINT DEFAULT 0,
  TradeMethod  INTEGER,
  Mo           INTEGER DEFAULT 0,
  DeptID       VARCHAR(4),
  IfCapiManage SMALLINT DEFAULT 0,
  IfStock      SMALLINT DEFAULT 0,
  MarketType   INTEGER
);
CREATE INDEX IF NOT EXISTS t_customer_owner ON t_customer (BOperID, RegDate);
CREATE INDEX IF NOT EXISTS t_customer_regdate ON t_customer (RegDate);
CREATE INDEX IF NOT EXISTS t_customer_opendate ON t_customer (OpenDate);
CREATE INDEX IF NOT EXISTS t_customer_operid ON t_customer (OperID);

-- Follow-ups of a customer (CustNo is t_customer.No).
CREATE TABLE IF NOT EXISTS t_custtrace (
  No        INTEGER PRIMARY KEY AUTOINCREMENT,
  CustNo    INTEGER NOT NULL,
  tracedate TIMESTAMP,
  tracecont VARCHAR(500)
);
CREATE INDEX IF NOT EXISTS t_custtrace_cust ON t_custtrace (CustNo, tracedate);
CREATE INDEX IF NOT EXISTS t_custtrace_date ON t_custtrace (tracedate);

-- Experts with their profile.
CREATE TABLE IF NOT EXISTS t_expert (
  No          INTEGER PRIMARY KEY AUTOINCREMENT,
  operid      VARCHAR(20),
  DeptID      VARCHAR(4),
  ExpName     VARCHAR(60),
  Intro       VARCHAR(500),
  Sex         SMALLINT DEFAULT 1,
  IdCard      VARCHAR(30),
  Phone1      VARCHAR(30),
  Mobile1     VARCHAR(30),
  Birthday    TIMESTAMP,
  Age         INTEGER,
  Addr        VARCHAR(100),
  TradeMethod INTEGER,
  TradeGoods  VARCHAR(300),
  Photo       VARCHAR(200),
  RegDate     TIMESTAMP,
  Notes       VARCHAR(500),
  ExpCard     VARCHAR(30)
);
CREATE INDEX IF NOT EXISTS t_expert_oper ON t_expert (DeptID, operid);

-- One row per department: the web addresses its users' four service
-- pages open instead of the service-wide ones.
CREATE TABLE IF NOT EXISTS T_DeptService (
  DeptID     VARCHAR(4) NOT NULL PRIMARY KEY,
  Quotation  VARCHAR(200),
  Research   VARCHAR(200),
  Knowledge  VARCHAR(200),
  Activities VARCHAR(200)
);

-- Kinds of publication and the publications themselves.
CREATE TABLE IF NOT EXISTS T_PubType (
  TypeID   INTEGER NOT NULL PRIMARY KEY,
  TypeName VARCHAR(50)
);

CREATE TABLE IF NOT EXISTS T_Writer (
  PID        INTEGER PRIMARY KEY AUTOINCREMENT,
  DeptID     VARCHAR(4),
  OperID     VARCHAR(20),
  PType      INTEGER,
  PGoodsType INTEGER,
  PDate      TIMESTAMP,
  PCont      VARCHAR(3000)
);
CREATE INDEX IF NOT EXISTS T_Writer_date ON T_Writer (PDate);

CREATE INDEX IF NOT EXISTS T_SmsManage_Dept_dept ON T_SmsManage_Dept (IDeptID, IDate);
CREATE INDEX IF NOT EXISTS T_SmsManage_Operator_oper ON T_SmsManage_Operator (IOperID, IDate);
