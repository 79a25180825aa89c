-- The central server's own tables, beside the CRM tables: what a room needs
-- beyond T_ChatRoom, notices, shared files, the recent room history that is
-- replayed to whoever enters, microblog tokens and service settings.

CREATE TABLE IF NOT EXISTS srv_room (
  RoomID        INTEGER NOT NULL PRIMARY KEY,
  DeptID        VARCHAR(4) NOT NULL,
  RoomPwd       VARCHAR(16),
  RoomMark      VARCHAR(200),
  Notice        TEXT,
  AssistantList TEXT,
  BackList      TEXT
);

-- Scope 'system' (DeptID empty) or 'dept'.
CREATE TABLE IF NOT EXISTS srv_notice (
  Scope   VARCHAR(10) NOT NULL,
  DeptID  VARCHAR(4) NOT NULL,
  Content TEXT,
  PRIMARY KEY (Scope, DeptID)
);

CREATE TABLE IF NOT EXISTS srv_sharedfile (
  FileID   INTEGER NOT NULL PRIMARY KEY,
  OperID   VARCHAR(20) NOT NULL,
  FileName VARCHAR(255),
  FileSize BIGINT,
  SaveName VARCHAR(255),
  FileDate VARCHAR(30),
  Pwd      VARCHAR(64),
  Mark     VARCHAR(200),
  IsOk     SMALLINT DEFAULT 0
);

-- Body: the message object as relayed, without "Ishistory".
CREATE TABLE IF NOT EXISTS srv_roomhistory (
  HistID   INTEGER NOT NULL PRIMARY KEY,
  RoomID   INTEGER NOT NULL,
  Protocol INTEGER NOT NULL,
  Body     TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS srv_roomhistory_room ON srv_roomhistory (RoomID, HistID);

CREATE TABLE IF NOT EXISTS srv_token (
  OperID      VARCHAR(20) NOT NULL PRIMARY KEY,
  Token       VARCHAR(500),
  TokenSecret VARCHAR(500)
);

-- Login answer settings: web pages, FTP account, web roots, microblog app.
CREATE TABLE IF NOT EXISTS srv_setting (
  Name  VARCHAR(50) NOT NULL PRIMARY KEY,
  Value TEXT
);
