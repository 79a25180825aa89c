-- Local history of one user: every room message, trading instruction and
-- one-to-one message received live, stored as the display HTML it was shown
-- with. The program's template "Data/Data.mdb" is built from this file and
-- every user gets a copy; the same statements run again on each open, so an
-- older user file gains the indexes it lacks.
--
-- ID numbers rows automatically (SQLite rowid alias); the viewer orders by
-- CreateTime then ID. CreateTime is the server's "yyyy-mm-dd hh:mm:ss" text,
-- which sorts chronologically. User IDs and departments compare without
-- regard to case, as user IDs do everywhere in the client.
-- Statements are separated by a semicolon at the end of a line.

CREATE TABLE IF NOT EXISTS T_RoomMessages (
  ID           INTEGER PRIMARY KEY,
  FromUser     TEXT NOT NULL DEFAULT '' COLLATE NOCASE,
  ToUser       TEXT NOT NULL DEFAULT '' COLLATE NOCASE,
  CreateTime   TEXT NOT NULL DEFAULT '',
  Content      TEXT NOT NULL DEFAULT '',
  RoomID       INTEGER NOT NULL DEFAULT 0,
  DeptID       TEXT NOT NULL DEFAULT '' COLLATE NOCASE,
  font         TEXT NOT NULL DEFAULT '',
  FromNickName TEXT NOT NULL DEFAULT ''
);

CREATE TABLE IF NOT EXISTS T_OrderHistory (
  ID           INTEGER PRIMARY KEY,
  RoomID       INTEGER NOT NULL DEFAULT 0,
  UserID       TEXT NOT NULL DEFAULT '' COLLATE NOCASE,
  DeptID       TEXT NOT NULL DEFAULT '' COLLATE NOCASE,
  CreateTime   TEXT NOT NULL DEFAULT '',
  Content      TEXT NOT NULL DEFAULT '',
  ContentCode  TEXT NOT NULL DEFAULT '',
  font         TEXT NOT NULL DEFAULT '',
  FromNickName TEXT NOT NULL DEFAULT ''
);

CREATE TABLE IF NOT EXISTS T_ImMessages (
  ID           INTEGER PRIMARY KEY,
  FromUser     TEXT NOT NULL DEFAULT '' COLLATE NOCASE,
  ToUser       TEXT NOT NULL DEFAULT '' COLLATE NOCASE,
  CreateTime   TEXT NOT NULL DEFAULT '',
  Content      TEXT NOT NULL DEFAULT '',
  font         TEXT NOT NULL DEFAULT '',
  FromNickName TEXT NOT NULL DEFAULT ''
);

-- Each room message goes into exactly one of the next two indexes, so a
-- live insert updates one index only.
-- A room's public exchange: room, department and the empty ToUser (named
-- so the index covers the filter), then time order (the rowid ID breaks
-- ties).
CREATE INDEX IF NOT EXISTS IX_RoomMessages_Public
  ON T_RoomMessages (RoomID, DeptID, ToUser, CreateTime) WHERE ToUser = '';

-- One-to-one exchanges inside a room: time order within the room (ID named
-- so ties need no sort), sender and receiver covered so the filter reads no
-- table rows.
CREATE INDEX IF NOT EXISTS IX_RoomMessages_Alone
  ON T_RoomMessages (RoomID, DeptID, CreateTime, ID, FromUser, ToUser) WHERE ToUser <> '';

CREATE INDEX IF NOT EXISTS IX_OrderHistory_Room
  ON T_OrderHistory (RoomID, DeptID, CreateTime);

-- One direction of a conversation; the viewer merges both directions.
CREATE INDEX IF NOT EXISTS IX_ImMessages_Pair
  ON T_ImMessages (FromUser, ToUser, CreateTime);
