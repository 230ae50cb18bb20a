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
  hint TEXT(255),
  lastSignin DATETIME);

CREATE TABLE INTERNAL_users_data (
  userId LONG NOT NULL,
  [key] TEXT(255) NOT NULL,
  [value] MEMO,
  CONSTRAINT pk_users_data PRIMARY KEY (userId, [key]));

-- The "assigned to" code list, one entry per user.
CREATE TABLE donor_list_assignedto (
  [value] TEXT(100) NOT NULL PRIMARY KEY,
  [description] TEXT(255),
  [order] LONG,
  [default] YESNO,
  [visible] YESNO,
  [FKuserid] LONG);

-- The database's identity (db_guid) is made at its first open, so no two copies share one.
INSERT INTO INTERNAL_settings (settingName, settingValue) VALUES ('dbname', 'New Database');
INSERT INTO INTERNAL_settings (settingName, settingValue) VALUES ('db_new', '1');
INSERT INTO INTERNAL_settings (settingName, settingValue) VALUES ('db_schema', '31');

-- History, code lists, default values and custom fields (the core's services). Written here so
-- that a new database has them; the schema-upgrade work reconciles these definitions with its
-- own steps (SCHEMA-UPGRADE: reconcile).
CREATE TABLE history (
  Id COUNTER PRIMARY KEY,
  UserId LONG DEFAULT 0,
  [Source] LONG DEFAULT 0,
  [Group] LONG DEFAULT 0,
  [Action] LONG DEFAULT 0,
  Target LONG DEFAULT 0,
  EntryDate DATETIME,
  Description MEMO NOT NULL DEFAULT '');

CREATE INDEX idx_history_userid ON history (UserId);
CREATE INDEX idx_history_source ON history ([Source]);
CREATE INDEX idx_history_group ON history ([Group]);
CREATE INDEX idx_history_action ON history ([Action]);
CREATE INDEX idx_history_entrydate ON history (EntryDate);

CREATE TABLE history_entities (
  Id COUNTER PRIMARY KEY,
  HistoryId LONG DEFAULT 0,
  EntityCategory LONG DEFAULT 0,
  EntityId LONG DEFAULT 0);

CREATE INDEX idx_history_entities_historyid ON history_entities (HistoryId);
CREATE INDEX idx_history_entities_category ON history_entities (EntityCategory);
CREATE INDEX idx_history_entities_entityid ON history_entities (EntityId);

-- The code-list registry: each list's key and its table.
CREATE TABLE donor_lists (
  [key] TEXT(50) NOT NULL PRIMARY KEY,
  tableName TEXT(64) NOT NULL,
  display TEXT(100),
  description MEMO);

CREATE TABLE donor_list_defaultvalues (
  id COUNTER PRIMARY KEY,
  contenttype LONG DEFAULT 0,
  [value] TEXT(255) NOT NULL,
  description MEMO,
  visible YESNO,
  defaultvalue MEMO,
  lastupdate DATETIME);

CREATE TABLE donor_field_categories (
  Id COUNTER PRIMARY KEY,
  [Value] TEXT(50) NOT NULL DEFAULT '',
  Description MEMO NOT NULL DEFAULT '',
  [Order] LONG DEFAULT 0,
  [Default] YESNO,
  [Visible] YESNO);

CREATE UNIQUE INDEX idx_donor_field_categories_value ON donor_field_categories ([Value]);

INSERT INTO donor_field_categories ([Value], Description, [Order], [Default], [Visible]) VALUES ('Custom Fields', '', 1, -1, -1);

CREATE TABLE donor_field_gifts_categories (
  Id COUNTER PRIMARY KEY,
  [Value] TEXT(50) NOT NULL DEFAULT '',
  Description MEMO NOT NULL DEFAULT '',
  [Order] LONG DEFAULT 0,
  [Default] YESNO,
  [Visible] YESNO);

CREATE UNIQUE INDEX idx_donor_field_gifts_categories_value ON donor_field_gifts_categories ([Value]);

INSERT INTO donor_field_gifts_categories ([Value], Description, [Order], [Default], [Visible]) VALUES ('Custom Fields', '', 1, -1, -1);

-- One row per spare column (slot); hidden rows are free slots.
CREATE TABLE donor_field_metadata (
  id LONG NOT NULL PRIMARY KEY,
  caption TEXT(255),
  description MEMO,
  columnSpan YESNO,
  [type] LONG DEFAULT 1,
  required YESNO,
  visible YESNO,
  [order] LONG DEFAULT 0,
  [default] TEXT(255),
  FKCategory LONG DEFAULT 0);

INSERT INTO donor_field_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (1, 'Untitled Field', '', 0, 1, 0, 0, 0, '', 1);
INSERT INTO donor_field_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (2, 'Untitled Field', '', 0, 1, 0, 0, 0, '', 1);
INSERT INTO donor_field_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (3, 'Untitled Field', '', 0, 1, 0, 0, 0, '', 1);
INSERT INTO donor_field_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (4, 'Untitled Field', '', 0, 1, 0, 0, 0, '', 1);
INSERT INTO donor_field_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (5, 'Untitled Field', '', 0, 1, 0, 0, 0, '', 1);
INSERT INTO donor_field_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (6, 'Untitled Field', '', 0, 1, 0, 0, 0, '', 1);
INSERT INTO donor_field_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (7, 'Untitled Field', '', 0, 1, 0, 0, 0, '', 1);
INSERT INTO donor_field_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (8, 'Untitled Field', '', 0, 1, 0, 0, 0, '', 1);
INSERT INTO donor_field_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (9, 'Untitled Field', '', 0, 1, 0, 0, 0, '', 1);
INSERT INTO donor_field_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (10, 'Untitled Field', '', 0, 1, 0, 0, 0, '', 1);
INSERT INTO donor_field_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (11, 'Untitled Field', '', 0, 1, 0, 0, 0, '', 1);
INSERT INTO donor_field_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (12, 'Untitled Field', '', 0, 1, 0, 0, 0, '', 1);
INSERT INTO donor_field_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (13, 'Untitled Field', '', 0, 1, 0, 0, 0, '', 1);
INSERT INTO donor_field_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (14, 'Untitled Field', '', 0, 1, 0, 0, 0, '', 1);
INSERT INTO donor_field_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (15, 'Untitled Field', '', 0, 1, 0, 0, 0, '', 1);
INSERT INTO donor_field_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (16, 'Untitled Field', '', 0, 1, 0, 0, 0, '', 1);
INSERT INTO donor_field_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (17, 'Untitled Field', '', 0, 1, 0, 0, 0, '', 1);
INSERT INTO donor_field_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (18, 'Untitled Field', '', 0, 1, 0, 0, 0, '', 1);
INSERT INTO donor_field_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (19, 'Untitled Field', '', 0, 1, 0, 0, 0, '', 1);
INSERT INTO donor_field_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (20, 'Untitled Field', '', 0, 1, 0, 0, 0, '', 1);
INSERT INTO donor_field_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (21, 'Untitled Field', '', 0, 1, 0, 0, 0, '', 1);
INSERT INTO donor_field_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (22, 'Untitled Field', '', 0, 1, 0, 0, 0, '', 1);
INSERT INTO donor_field_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (23, 'Untitled Field', '', 0, 1, 0, 0, 0, '', 1);
INSERT INTO donor_field_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (24, 'Untitled Field', '', 0, 1, 0, 0, 0, '', 1);
INSERT INTO donor_field_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (25, 'Untitled Field', '', 0, 1, 0, 0, 0, '', 1);
INSERT INTO donor_field_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (50, 'Untitled Field', '', 0, 4, 0, 0, 0, '', 1);
INSERT INTO donor_field_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (51, 'Untitled Field', '', 0, 4, 0, 0, 0, '', 1);
INSERT INTO donor_field_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (52, 'Untitled Field', '', 0, 4, 0, 0, 0, '', 1);
INSERT INTO donor_field_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (53, 'Untitled Field', '', 0, 4, 0, 0, 0, '', 1);
INSERT INTO donor_field_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (54, 'Untitled Field', '', 0, 4, 0, 0, 0, '', 1);
INSERT INTO donor_field_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (55, 'Untitled Field', '', 0, 4, 0, 0, 0, '', 1);
INSERT INTO donor_field_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (56, 'Untitled Field', '', 0, 4, 0, 0, 0, '', 1);
INSERT INTO donor_field_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (57, 'Untitled Field', '', 0, 4, 0, 0, 0, '', 1);
INSERT INTO donor_field_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (58, 'Untitled Field', '', 0, 4, 0, 0, 0, '', 1);
INSERT INTO donor_field_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (59, 'Untitled Field', '', 0, 4, 0, 0, 0, '', 1);
INSERT INTO donor_field_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (100, 'Untitled Field', '', 0, 2, 0, 0, 0, '', 1);
INSERT INTO donor_field_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (101, 'Untitled Field', '', 0, 2, 0, 0, 0, '', 1);
INSERT INTO donor_field_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (102, 'Untitled Field', '', 0, 2, 0, 0, 0, '', 1);
INSERT INTO donor_field_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (103, 'Untitled Field', '', 0, 2, 0, 0, 0, '', 1);
INSERT INTO donor_field_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (104, 'Untitled Field', '', 0, 2, 0, 0, 0, '', 1);
INSERT INTO donor_field_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (105, 'Untitled Field', '', 0, 2, 0, 0, 0, '', 1);
INSERT INTO donor_field_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (106, 'Untitled Field', '', 0, 2, 0, 0, 0, '', 1);
INSERT INTO donor_field_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (107, 'Untitled Field', '', 0, 2, 0, 0, 0, '', 1);
INSERT INTO donor_field_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (108, 'Untitled Field', '', 0, 2, 0, 0, 0, '', 1);
INSERT INTO donor_field_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (109, 'Untitled Field', '', 0, 2, 0, 0, 0, '', 1);
INSERT INTO donor_field_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (110, 'Untitled Field', '', 0, 2, 0, 0, 0, '', 1);
INSERT INTO donor_field_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (111, 'Untitled Field', '', 0, 2, 0, 0, 0, '', 1);
INSERT INTO donor_field_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (112, 'Untitled Field', '', 0, 2, 0, 0, 0, '', 1);
INSERT INTO donor_field_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (113, 'Untitled Field', '', 0, 2, 0, 0, 0, '', 1);
INSERT INTO donor_field_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (114, 'Untitled Field', '', 0, 2, 0, 0, 0, '', 1);
INSERT INTO donor_field_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (115, 'Untitled Field', '', 0, 2, 0, 0, 0, '', 1);
INSERT INTO donor_field_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (116, 'Untitled Field', '', 0, 2, 0, 0, 0, '', 1);
INSERT INTO donor_field_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (117, 'Untitled Field', '', 0, 2, 0, 0, 0, '', 1);
INSERT INTO donor_field_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (118, 'Untitled Field', '', 0, 2, 0, 0, 0, '', 1);
INSERT INTO donor_field_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (119, 'Untitled Field', '', 0, 2, 0, 0, 0, '', 1);
INSERT INTO donor_field_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (150, 'Untitled Field', '', 0, 7, 0, 0, 0, '', 1);
INSERT INTO donor_field_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (151, 'Untitled Field', '', 0, 7, 0, 0, 0, '', 1);
INSERT INTO donor_field_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (152, 'Untitled Field', '', 0, 7, 0, 0, 0, '', 1);
INSERT INTO donor_field_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (153, 'Untitled Field', '', 0, 7, 0, 0, 0, '', 1);
INSERT INTO donor_field_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (154, 'Untitled Field', '', 0, 7, 0, 0, 0, '', 1);
INSERT INTO donor_field_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (155, 'Untitled Field', '', 0, 7, 0, 0, 0, '', 1);
INSERT INTO donor_field_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (156, 'Untitled Field', '', 0, 7, 0, 0, 0, '', 1);
INSERT INTO donor_field_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (157, 'Untitled Field', '', 0, 7, 0, 0, 0, '', 1);
INSERT INTO donor_field_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (158, 'Untitled Field', '', 0, 7, 0, 0, 0, '', 1);
INSERT INTO donor_field_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (159, 'Untitled Field', '', 0, 7, 0, 0, 0, '', 1);
INSERT INTO donor_field_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (200, 'Untitled Field', '', 0, 8, 0, 0, 0, '', 1);
INSERT INTO donor_field_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (201, 'Untitled Field', '', 0, 8, 0, 0, 0, '', 1);
INSERT INTO donor_field_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (202, 'Untitled Field', '', 0, 8, 0, 0, 0, '', 1);
INSERT INTO donor_field_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (203, 'Untitled Field', '', 0, 8, 0, 0, 0, '', 1);
INSERT INTO donor_field_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (204, 'Untitled Field', '', 0, 8, 0, 0, 0, '', 1);
INSERT INTO donor_field_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (205, 'Untitled Field', '', 0, 8, 0, 0, 0, '', 1);
INSERT INTO donor_field_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (206, 'Untitled Field', '', 0, 8, 0, 0, 0, '', 1);
INSERT INTO donor_field_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (207, 'Untitled Field', '', 0, 8, 0, 0, 0, '', 1);
INSERT INTO donor_field_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (208, 'Untitled Field', '', 0, 8, 0, 0, 0, '', 1);
INSERT INTO donor_field_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (209, 'Untitled Field', '', 0, 8, 0, 0, 0, '', 1);
-- One row per spare column (slot); hidden rows are free slots.
CREATE TABLE donor_field_gifts_metadata (
  id LONG NOT NULL PRIMARY KEY,
  caption TEXT(255),
  description MEMO,
  columnSpan YESNO,
  [type] LONG DEFAULT 1,
  required YESNO,
  visible YESNO,
  [order] LONG DEFAULT 0,
  [default] TEXT(255),
  FKCategory LONG DEFAULT 0);

INSERT INTO donor_field_gifts_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (1, 'Untitled Field', '', 0, 1, 0, 0, 0, '', 1);
INSERT INTO donor_field_gifts_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (2, 'Untitled Field', '', 0, 1, 0, 0, 0, '', 1);
INSERT INTO donor_field_gifts_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (3, 'Untitled Field', '', 0, 1, 0, 0, 0, '', 1);
INSERT INTO donor_field_gifts_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (4, 'Untitled Field', '', 0, 1, 0, 0, 0, '', 1);
INSERT INTO donor_field_gifts_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (5, 'Untitled Field', '', 0, 1, 0, 0, 0, '', 1);
INSERT INTO donor_field_gifts_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (6, 'Untitled Field', '', 0, 1, 0, 0, 0, '', 1);
INSERT INTO donor_field_gifts_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (7, 'Untitled Field', '', 0, 1, 0, 0, 0, '', 1);
INSERT INTO donor_field_gifts_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (8, 'Untitled Field', '', 0, 1, 0, 0, 0, '', 1);
INSERT INTO donor_field_gifts_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (9, 'Untitled Field', '', 0, 1, 0, 0, 0, '', 1);
INSERT INTO donor_field_gifts_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (10, 'Untitled Field', '', 0, 1, 0, 0, 0, '', 1);
INSERT INTO donor_field_gifts_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (11, 'Untitled Field', '', 0, 1, 0, 0, 0, '', 1);
INSERT INTO donor_field_gifts_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (12, 'Untitled Field', '', 0, 1, 0, 0, 0, '', 1);
INSERT INTO donor_field_gifts_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (13, 'Untitled Field', '', 0, 1, 0, 0, 0, '', 1);
INSERT INTO donor_field_gifts_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (14, 'Untitled Field', '', 0, 1, 0, 0, 0, '', 1);
INSERT INTO donor_field_gifts_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (15, 'Untitled Field', '', 0, 1, 0, 0, 0, '', 1);
INSERT INTO donor_field_gifts_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (16, 'Untitled Field', '', 0, 1, 0, 0, 0, '', 1);
INSERT INTO donor_field_gifts_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (17, 'Untitled Field', '', 0, 1, 0, 0, 0, '', 1);
INSERT INTO donor_field_gifts_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (18, 'Untitled Field', '', 0, 1, 0, 0, 0, '', 1);
INSERT INTO donor_field_gifts_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (19, 'Untitled Field', '', 0, 1, 0, 0, 0, '', 1);
INSERT INTO donor_field_gifts_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (20, 'Untitled Field', '', 0, 1, 0, 0, 0, '', 1);
INSERT INTO donor_field_gifts_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (21, 'Untitled Field', '', 0, 1, 0, 0, 0, '', 1);
INSERT INTO donor_field_gifts_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (22, 'Untitled Field', '', 0, 1, 0, 0, 0, '', 1);
INSERT INTO donor_field_gifts_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (23, 'Untitled Field', '', 0, 1, 0, 0, 0, '', 1);
INSERT INTO donor_field_gifts_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (24, 'Untitled Field', '', 0, 1, 0, 0, 0, '', 1);
INSERT INTO donor_field_gifts_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (25, 'Untitled Field', '', 0, 1, 0, 0, 0, '', 1);
INSERT INTO donor_field_gifts_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (50, 'Untitled Field', '', 0, 4, 0, 0, 0, '', 1);
INSERT INTO donor_field_gifts_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (51, 'Untitled Field', '', 0, 4, 0, 0, 0, '', 1);
INSERT INTO donor_field_gifts_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (52, 'Untitled Field', '', 0, 4, 0, 0, 0, '', 1);
INSERT INTO donor_field_gifts_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (53, 'Untitled Field', '', 0, 4, 0, 0, 0, '', 1);
INSERT INTO donor_field_gifts_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (54, 'Untitled Field', '', 0, 4, 0, 0, 0, '', 1);
INSERT INTO donor_field_gifts_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (55, 'Untitled Field', '', 0, 4, 0, 0, 0, '', 1);
INSERT INTO donor_field_gifts_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (56, 'Untitled Field', '', 0, 4, 0, 0, 0, '', 1);
INSERT INTO donor_field_gifts_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (57, 'Untitled Field', '', 0, 4, 0, 0, 0, '', 1);
INSERT INTO donor_field_gifts_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (58, 'Untitled Field', '', 0, 4, 0, 0, 0, '', 1);
INSERT INTO donor_field_gifts_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (59, 'Untitled Field', '', 0, 4, 0, 0, 0, '', 1);
INSERT INTO donor_field_gifts_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (100, 'Untitled Field', '', 0, 2, 0, 0, 0, '', 1);
INSERT INTO donor_field_gifts_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (101, 'Untitled Field', '', 0, 2, 0, 0, 0, '', 1);
INSERT INTO donor_field_gifts_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (102, 'Untitled Field', '', 0, 2, 0, 0, 0, '', 1);
INSERT INTO donor_field_gifts_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (103, 'Untitled Field', '', 0, 2, 0, 0, 0, '', 1);
INSERT INTO donor_field_gifts_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (104, 'Untitled Field', '', 0, 2, 0, 0, 0, '', 1);
INSERT INTO donor_field_gifts_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (105, 'Untitled Field', '', 0, 2, 0, 0, 0, '', 1);
INSERT INTO donor_field_gifts_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (106, 'Untitled Field', '', 0, 2, 0, 0, 0, '', 1);
INSERT INTO donor_field_gifts_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (107, 'Untitled Field', '', 0, 2, 0, 0, 0, '', 1);
INSERT INTO donor_field_gifts_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (108, 'Untitled Field', '', 0, 2, 0, 0, 0, '', 1);
INSERT INTO donor_field_gifts_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (109, 'Untitled Field', '', 0, 2, 0, 0, 0, '', 1);
INSERT INTO donor_field_gifts_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (110, 'Untitled Field', '', 0, 2, 0, 0, 0, '', 1);
INSERT INTO donor_field_gifts_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (111, 'Untitled Field', '', 0, 2, 0, 0, 0, '', 1);
INSERT INTO donor_field_gifts_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (112, 'Untitled Field', '', 0, 2, 0, 0, 0, '', 1);
INSERT INTO donor_field_gifts_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (113, 'Untitled Field', '', 0, 2, 0, 0, 0, '', 1);
INSERT INTO donor_field_gifts_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (114, 'Untitled Field', '', 0, 2, 0, 0, 0, '', 1);
INSERT INTO donor_field_gifts_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (115, 'Untitled Field', '', 0, 2, 0, 0, 0, '', 1);
INSERT INTO donor_field_gifts_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (116, 'Untitled Field', '', 0, 2, 0, 0, 0, '', 1);
INSERT INTO donor_field_gifts_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (117, 'Untitled Field', '', 0, 2, 0, 0, 0, '', 1);
INSERT INTO donor_field_gifts_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (118, 'Untitled Field', '', 0, 2, 0, 0, 0, '', 1);
INSERT INTO donor_field_gifts_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (119, 'Untitled Field', '', 0, 2, 0, 0, 0, '', 1);
INSERT INTO donor_field_gifts_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (150, 'Untitled Field', '', 0, 7, 0, 0, 0, '', 1);
INSERT INTO donor_field_gifts_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (151, 'Untitled Field', '', 0, 7, 0, 0, 0, '', 1);
INSERT INTO donor_field_gifts_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (152, 'Untitled Field', '', 0, 7, 0, 0, 0, '', 1);
INSERT INTO donor_field_gifts_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (153, 'Untitled Field', '', 0, 7, 0, 0, 0, '', 1);
INSERT INTO donor_field_gifts_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (154, 'Untitled Field', '', 0, 7, 0, 0, 0, '', 1);
INSERT INTO donor_field_gifts_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (155, 'Untitled Field', '', 0, 7, 0, 0, 0, '', 1);
INSERT INTO donor_field_gifts_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (156, 'Untitled Field', '', 0, 7, 0, 0, 0, '', 1);
INSERT INTO donor_field_gifts_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (157, 'Untitled Field', '', 0, 7, 0, 0, 0, '', 1);
INSERT INTO donor_field_gifts_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (158, 'Untitled Field', '', 0, 7, 0, 0, 0, '', 1);
INSERT INTO donor_field_gifts_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (159, 'Untitled Field', '', 0, 7, 0, 0, 0, '', 1);
INSERT INTO donor_field_gifts_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (200, 'Untitled Field', '', 0, 8, 0, 0, 0, '', 1);
INSERT INTO donor_field_gifts_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (201, 'Untitled Field', '', 0, 8, 0, 0, 0, '', 1);
INSERT INTO donor_field_gifts_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (202, 'Untitled Field', '', 0, 8, 0, 0, 0, '', 1);
INSERT INTO donor_field_gifts_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (203, 'Untitled Field', '', 0, 8, 0, 0, 0, '', 1);
INSERT INTO donor_field_gifts_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (204, 'Untitled Field', '', 0, 8, 0, 0, 0, '', 1);
INSERT INTO donor_field_gifts_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (205, 'Untitled Field', '', 0, 8, 0, 0, 0, '', 1);
INSERT INTO donor_field_gifts_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (206, 'Untitled Field', '', 0, 8, 0, 0, 0, '', 1);
INSERT INTO donor_field_gifts_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (207, 'Untitled Field', '', 0, 8, 0, 0, 0, '', 1);
INSERT INTO donor_field_gifts_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (208, 'Untitled Field', '', 0, 8, 0, 0, 0, '', 1);
INSERT INTO donor_field_gifts_metadata (id, caption, description, columnSpan, [type], required, visible, [order], [default], FKCategory) VALUES (209, 'Untitled Field', '', 0, 8, 0, 0, 0, '', 1);
