-- The schema of a new Jet database: the core's own tables and the rows a new database starts
-- with, as far as creation, sign-in, settings, preferences and locks read them. The template
-- file (datastore.bdm) is built from this text; the schema upgrade adds every module's tables.
-- One statement per paragraph, each ending in ";" at the end of a line.

CREATE TABLE INTERNAL_settings (
  settingName TEXT(50) NOT NULL PRIMARY KEY,
  settingValue MEMO);

-- A holder is known by computer, user and process.
CREATE TABLE INTERNAL_locks (
  [key] TEXT(50) NOT NULL,
  [record] LONG NOT NULL,
  [user] LONG,
  computername TEXT(255),
  [timestamp] DATETIME,
  [process] LONG,
  CONSTRAINT pk_locks PRIMARY KEY ([key], [record]));

CREATE TABLE INTERNAL_users (
  userId COUNTER PRIMARY KEY,
  fullName TEXT(100),
  roleId LONG DEFAULT 2,
  deleted LONG DEFAULT 0,
  active LONG DEFAULT -1,
  [password] TEXT(255) DEFAULT '',
  hint TEXT(255),
  lastSignin DATETIME);

CREATE TABLE INTERNAL_users_data (
  userId LONG NOT NULL,
  [key] TEXT(255) NOT NULL,
  [value] MEMO,
  CONSTRAINT pk_users_data PRIMARY KEY (userId, [key]));

-- The "assigned to" code list, one entry per user.
CREATE TABLE donor_list_assignedto (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL UNIQUE,
  [description] TEXT(255),
  [order] LONG,
  [default] YESNO,
  [visible] YESNO,
  [FKuserid] LONG);

-- Stored rights: per role and operation (1 allowed, 0 refused), and the operations a user of
-- the custom role is refused.
CREATE TABLE INTERNAL_rolemap (
  mapRoleId LONG NOT NULL,
  mapZoneKey TEXT(255) NOT NULL,
  mapOperationKey TEXT(255) NOT NULL,
  mapRightId LONG DEFAULT 0,
  CONSTRAINT pk_rolemap PRIMARY KEY (mapRoleId, mapZoneKey, mapOperationKey));

CREATE TABLE INTERNAL_usermap (
  mapId COUNTER,
  mapUserId LONG NOT NULL DEFAULT 0,
  mapOperationKey TEXT(255) NOT NULL,
  mapZoneKey TEXT(255) NOT NULL,
  CONSTRAINT pk_usermap PRIMARY KEY (mapUserId, mapOperationKey, mapZoneKey));

-- The database's identity (db_guid) is made at its first open, so no two copies share one.
INSERT INTO INTERNAL_settings (settingName, settingValue) VALUES ('dbname', 'New Database');
INSERT INTO INTERNAL_settings (settingName, settingValue) VALUES ('db_new', '1');
INSERT INTO INTERNAL_settings (settingName, settingValue) VALUES ('db_schema', '31');
-- A new file starts under the protection model: whoever opens it signs in, no passwords, and
-- an area password can guard the administrator's pages.
INSERT INTO INTERNAL_settings (settingName, settingValue) VALUES ('security', 'protected');
