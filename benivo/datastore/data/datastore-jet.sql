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
-- ==== Donors: the donor tables (begin). The schema-upgrade work reconciles this block with the
-- upgrade's own definitions; the donors module reads every column named here.

-- The donor row: identity, contact copies, preferences, audit, custom fields, picture.

CREATE TABLE donor_donors (
  id COUNTER PRIMARY KEY,
  entitytype SMALLINT,
  [profile] SMALLINT,
  [display] TEXT(255),
  [description] MEMO,
  pictureext TEXT(10),
  salutationFormal TEXT(255),
  salutationInformal TEXT(255),
  addresseeFormal TEXT(255),
  addresseeInformal TEXT(255),
  FKPrimary LONG,
  FKAddress2 LONG,
  FKAddress3 LONG,
  latitude DOUBLE,
  longitude DOUBLE,
  FKMailing LONG,
  FKPhone LONG,
  FKPhone2 LONG,
  FKPhone3 LONG,
  FKEmail LONG,
  FKEmail2 LONG,
  FKEmail3 LONG,
  emailName TEXT(255),
  [email] TEXT(255),
  emailName2 TEXT(255),
  email2 TEXT(255),
  emailName3 TEXT(255),
  email3 TEXT(255),
  phoneName TEXT(255),
  [phone] TEXT(255),
  phoneName2 TEXT(255),
  phone2 TEXT(255),
  phoneName3 TEXT(255),
  phone3 TEXT(255),
  bestTimeToContact TEXT(255),
  bestWayToContact TEXT(255),
  [anonymous] YESNO,
  doNotCall SMALLINT,
  doNotMail SMALLINT,
  doNotEmail SMALLINT,
  doNotSolicit SMALLINT,
  memberSince DATETIME,
  renewalDate DATETIME,
  FKsource LONG,
  FKstatus LONG,
  FKdonortype LONG,
  assignedTo LONG,
  dateEntered DATETIME,
  dateLastAction DATETIME,
  lastActionBy LONG,
  createdBy LONG,
  lastAction TEXT(255),
  [deleted] YESNO,
  CompanyName TEXT(255),
  fName TEXT(255),
  mName TEXT(255),
  lName TEXT(255),
  [title] TEXT(255),
  suffix TEXT(255),
  nickname TEXT(255),
  [gender] TEXT(255),
  maritalStatus TEXT(255),
  jobTitle TEXT(255),
  department TEXT(255),
  profession TEXT(255),
  managerName TEXT(255),
  assistantName TEXT(255),
  [url] TEXT(255),
  matchdescription TEXT(255),
  acceptsmatch YESNO,
  receiptgifts YESNO,
  FKdefaultReceiptGroup LONG,
  FKcontacttype LONG,
  emailserviceid TEXT(255),
  emailserviceemail TEXT(255),
  emailservicestatus TEXT(255),
  emailservicedatelastupdate DATETIME,
  mailinglistdatelastupdate DATETIME,
  facebook TEXT(255),
  twitter TEXT(255),
  linkedin TEXT(255),
  grantFunder YESNO,
  FKGrantFunderType LONG,
  FKGrantManager LONG,
  FKGrantWriter LONG,
  FKGrantRating LONG,
  [address] TEXT(255),
  citystate TEXT(255),
  addressName TEXT(255),
  address1 TEXT(255),
  address2 TEXT(255),
  [city] TEXT(255),
  [state] TEXT(255),
  [country] TEXT(255),
  [zip] TEXT(255),
  dpbc TEXT(255),
  addresslines2 TEXT(255),
  citystate2 TEXT(255),
  addressName2 TEXT(255),
  address2line1 TEXT(255),
  address2line2 TEXT(255),
  city2 TEXT(255),
  state2 TEXT(255),
  country2 TEXT(255),
  zip2 TEXT(255),
  dpbc2 TEXT(255),
  addresslines3 TEXT(255),
  citystate3 TEXT(255),
  addressName3 TEXT(255),
  address3line1 TEXT(255),
  address3line2 TEXT(255),
  city3 TEXT(255),
  state3 TEXT(255),
  country3 TEXT(255),
  zip3 TEXT(255),
  dpbc3 TEXT(255),
  Custom1 TEXT(255),
  Custom2 TEXT(255),
  Custom3 TEXT(255),
  Custom4 TEXT(255),
  Custom5 TEXT(255),
  Custom6 TEXT(255),
  Custom7 TEXT(255),
  Custom8 TEXT(255),
  Custom9 TEXT(255),
  Custom10 TEXT(255),
  Custom11 TEXT(255),
  Custom12 TEXT(255),
  Custom13 TEXT(255),
  Custom14 TEXT(255),
  Custom15 TEXT(255),
  Custom16 TEXT(255),
  Custom17 TEXT(255),
  Custom18 TEXT(255),
  Custom19 TEXT(255),
  Custom20 TEXT(255),
  Custom21 TEXT(255),
  Custom22 TEXT(255),
  Custom23 TEXT(255),
  Custom24 TEXT(255),
  Custom25 TEXT(255),
  Custom50 DATETIME,
  Custom51 DATETIME,
  Custom52 DATETIME,
  Custom53 DATETIME,
  Custom54 DATETIME,
  Custom55 DATETIME,
  Custom56 DATETIME,
  Custom57 DATETIME,
  Custom58 DATETIME,
  Custom59 DATETIME,
  FKCustom100 LONG,
  FKCustom101 LONG,
  FKCustom102 LONG,
  FKCustom103 LONG,
  FKCustom104 LONG,
  FKCustom105 LONG,
  FKCustom106 LONG,
  FKCustom107 LONG,
  FKCustom108 LONG,
  FKCustom109 LONG,
  FKCustom110 LONG,
  FKCustom111 LONG,
  FKCustom112 LONG,
  FKCustom113 LONG,
  FKCustom114 LONG,
  FKCustom115 LONG,
  FKCustom116 LONG,
  FKCustom117 LONG,
  FKCustom118 LONG,
  FKCustom119 LONG,
  Custom150 DOUBLE,
  Custom151 DOUBLE,
  Custom152 DOUBLE,
  Custom153 DOUBLE,
  Custom154 DOUBLE,
  Custom155 DOUBLE,
  Custom156 DOUBLE,
  Custom157 DOUBLE,
  Custom158 DOUBLE,
  Custom159 DOUBLE,
  Custom200 CURRENCY,
  Custom201 CURRENCY,
  Custom202 CURRENCY,
  Custom203 CURRENCY,
  Custom204 CURRENCY,
  Custom205 CURRENCY,
  Custom206 CURRENCY,
  Custom207 CURRENCY,
  Custom208 CURRENCY,
  Custom209 CURRENCY,
  AccountingId TEXT(50),
  Picture LONGBINARY,
  soundex_fname TEXT(10),
  soundex_lname TEXT(10),
  soundex_companyname TEXT(10));

CREATE TABLE donor_list_status (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL,
  [description] TEXT(255),
  [order] LONG,
  [default] YESNO,
  [visible] YESNO);

CREATE TABLE donor_list_source (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL,
  [description] TEXT(255),
  [order] LONG,
  [default] YESNO,
  [visible] YESNO);

CREATE TABLE donor_list_donortypes (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL,
  [description] TEXT(255),
  [order] LONG,
  [default] YESNO,
  [visible] YESNO);

CREATE TABLE donor_list_contacttypes (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL,
  [description] TEXT(255),
  [order] LONG,
  [default] YESNO,
  [visible] YESNO);

CREATE TABLE donor_list_receiptgroups (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL,
  [description] TEXT(255),
  [order] LONG,
  [default] YESNO,
  [visible] YESNO);

CREATE TABLE donor_list_custom (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL,
  [description] TEXT(255),
  [order] LONG,
  [default] YESNO,
  [visible] YESNO);

CREATE TABLE donor_list_group (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL,
  [description] TEXT(255),
  [order] LONG,
  [default] YESNO,
  [visible] YESNO);

-- Group membership and mailing lists of donors (content type 0 or -1).

CREATE TABLE donor_donorgroups (
  id COUNTER PRIMARY KEY,
  FKdonorId LONG NOT NULL,
  FKGroupId LONG NOT NULL);

CREATE TABLE donor_list_mailinglists (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL,
  contentType LONG,
  [order] LONG);

CREATE TABLE donor_mailing_lists (
  id COUNTER PRIMARY KEY,
  FKListId LONG NOT NULL,
  FKContentId LONG NOT NULL,
  ListGuid TEXT(50));

-- The gifts as far as the donor aggregates read them; the donations work owns the full table.

CREATE TABLE donor_gifts (
  Id COUNTER PRIMARY KEY,
  DonorId LONG NOT NULL,
  FKCreditId LONG,
  FKGrantId LONG,
  FKMembershipId LONG,
  Amount CURRENCY,
  GiftDate DATETIME,
  Acknowledged YESNO);

-- The donor aggregates: one row per donor, kept by the aggregates refresh and update.

CREATE TABLE donor_ext_aggregates (
  FKDonorId LONG NOT NULL PRIMARY KEY,
  FKGroupIdString MEMO,
  GroupNameString MEMO,
  FKMailingListIdString MEMO,
  MailingListNameString MEMO,
  TotalDonations CURRENCY DEFAULT 0,
  NumberDonations LONG DEFAULT 0,
  AverageDonation CURRENCY DEFAULT 0,
  LargestDonation CURRENCY DEFAULT 0,
  FirstDonationAmount CURRENCY DEFAULT 0,
  FirstDonationDate DATETIME,
  LastDonationAmount CURRENCY DEFAULT 0,
  LastDonationDate DATETIME,
  CYearTotalDonations CURRENCY DEFAULT 0,
  CYearNumberDonations LONG DEFAULT 0,
  PYearTotalDonations CURRENCY DEFAULT 0,
  PYearNumberDonations LONG DEFAULT 0,
  HasUnacknowledgedDonations YESNO);

CREATE INDEX idx_donor_donors_display ON donor_donors ([display]);

CREATE INDEX idx_donor_donors_lname ON donor_donors (lName, fName);

CREATE INDEX idx_donor_donors_companyname ON donor_donors (CompanyName);

CREATE INDEX idx_donor_donors_accountingid ON donor_donors (AccountingId);

CREATE INDEX idx_donor_donors_deleted ON donor_donors ([deleted]);

CREATE INDEX idx_donor_gifts_donor ON donor_gifts (DonorId, GiftDate, Id);

CREATE INDEX idx_donor_donorgroups_donor ON donor_donorgroups (FKdonorId);

CREATE INDEX idx_donor_mailing_lists_content ON donor_mailing_lists (FKContentId);

CREATE VIEW vw_donor_summary AS SELECT d.id, d.[display], d.[deleted], a.TotalDonations, a.NumberDonations, a.LastDonationDate, a.GroupNameString FROM donor_donors AS d LEFT JOIN donor_ext_aggregates AS a ON a.FKDonorId = d.id;

-- ==== Donors: the donor tables (end).

-- ==== Smart lists: saved lists, their criteria and their categories (begin).

CREATE TABLE donor_saved_lists_categories (
  id COUNTER PRIMARY KEY,
  [Value] TEXT(100),
  Description MEMO,
  [Default] YESNO,
  [Order] LONG DEFAULT 0,
  [Visible] YESNO DEFAULT -1,
  [reserved] YESNO DEFAULT 0);

CREATE TABLE donor_saved_lists (
  id COUNTER PRIMARY KEY,
  userId LONG DEFAULT 0,
  [type] TEXT(50),
  published YESNO,
  shared YESNO,
  FKcategory LONG DEFAULT 1,
  [name] TEXT(255),
  [description] MEMO,
  [default] YESNO,
  lastCount LONG DEFAULT 0,
  created DATETIME,
  [query] MEMO,
  lastAccessed DATETIME,
  settingsXML MEMO,
  paramsXML MEMO,
  allowEdit YESNO);

CREATE TABLE donor_saved_lists_filters (
  id COUNTER PRIMARY KEY,
  parent LONG NOT NULL,
  setid LONG NOT NULL,
  includes YESNO,
  [description] MEMO,
  [filter] TEXT(255),
  [context] MEMO,
  moduleId TEXT(255),
  moduleDisplay TEXT(255));

CREATE INDEX idx_donor_saved_lists_filters_parent ON donor_saved_lists_filters (parent, setid);

CREATE INDEX idx_donor_saved_lists_user ON donor_saved_lists (userId);

CREATE INDEX idx_donor_gifts_date ON donor_gifts (GiftDate, DonorId);

INSERT INTO donor_saved_lists_categories ([Value], Description, [Default], [Order], [Visible], [reserved]) VALUES ('General', 'Lists of every kind', -1, 1, -1, 0);

-- ==== Smart lists (end).

-- The database's identity (db_guid) is made at its first open, so no two copies share one.
INSERT INTO INTERNAL_settings (settingName, settingValue) VALUES ('dbname', 'New Database');
INSERT INTO INTERNAL_settings (settingName, settingValue) VALUES ('db_new', '1');
INSERT INTO INTERNAL_settings (settingName, settingValue) VALUES ('db_schema', '31');
-- A new file starts under the protection model: whoever opens it signs in, no passwords, and
-- an area password can guard the administrator's pages.
INSERT INTO INTERNAL_settings (settingName, settingValue) VALUES ('security', 'protected');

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
