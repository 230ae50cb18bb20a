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
  active YESNO DEFAULT -1,
  [password] TEXT(255) DEFAULT '',
  hint TEXT(255),
  lastSignin DATETIME);

-- One user per name: two programs adding the same name at once cannot both succeed.
CREATE UNIQUE INDEX uq_INTERNAL_users_fullName ON INTERNAL_users (fullName);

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
  [profile] BYTE,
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
  doNotSolicit LONG,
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
  FKdefaultReceiptGroup LONG DEFAULT 0,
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
  soundex_companyname TEXT(10),
  friendlyDisplay TEXT(255));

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
  [description] MEMO,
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
  [description] MEMO,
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

-- The lists of the custom list fields: one table per slot that can hold a list (text slots for
-- lists with typing, 100 to 119 for drop-down lists), for donors and for gifts.
CREATE TABLE donor_list_custom1 (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL,
  [description] TEXT(255),
  [order] LONG,
  [default] YESNO,
  [visible] YESNO);
CREATE TABLE donor_list_custom2 (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL,
  [description] TEXT(255),
  [order] LONG,
  [default] YESNO,
  [visible] YESNO);
CREATE TABLE donor_list_custom3 (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL,
  [description] TEXT(255),
  [order] LONG,
  [default] YESNO,
  [visible] YESNO);
CREATE TABLE donor_list_custom4 (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL,
  [description] TEXT(255),
  [order] LONG,
  [default] YESNO,
  [visible] YESNO);
CREATE TABLE donor_list_custom5 (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL,
  [description] TEXT(255),
  [order] LONG,
  [default] YESNO,
  [visible] YESNO);
CREATE TABLE donor_list_custom6 (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL,
  [description] TEXT(255),
  [order] LONG,
  [default] YESNO,
  [visible] YESNO);
CREATE TABLE donor_list_custom7 (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL,
  [description] TEXT(255),
  [order] LONG,
  [default] YESNO,
  [visible] YESNO);
CREATE TABLE donor_list_custom8 (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL,
  [description] MEMO,
  [order] LONG,
  [default] YESNO,
  [visible] YESNO);
CREATE TABLE donor_list_custom9 (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL,
  [description] MEMO,
  [order] LONG,
  [default] YESNO,
  [visible] YESNO);
CREATE TABLE donor_list_custom10 (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL,
  [description] MEMO,
  [order] LONG,
  [default] YESNO,
  [visible] YESNO);
CREATE TABLE donor_list_custom11 (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL,
  [description] MEMO,
  [order] LONG,
  [default] YESNO,
  [visible] YESNO);
CREATE TABLE donor_list_custom12 (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL,
  [description] MEMO,
  [order] LONG,
  [default] YESNO,
  [visible] YESNO);
CREATE TABLE donor_list_custom13 (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL,
  [description] TEXT(255),
  [order] LONG,
  [default] YESNO,
  [visible] YESNO);
CREATE TABLE donor_list_custom14 (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL,
  [description] TEXT(255),
  [order] LONG,
  [default] YESNO,
  [visible] YESNO);
CREATE TABLE donor_list_custom15 (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL,
  [description] TEXT(255),
  [order] LONG,
  [default] YESNO,
  [visible] YESNO);
CREATE TABLE donor_list_custom16 (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL,
  [description] TEXT(255),
  [order] LONG,
  [default] YESNO,
  [visible] YESNO);
CREATE TABLE donor_list_custom17 (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL,
  [description] TEXT(255),
  [order] LONG,
  [default] YESNO,
  [visible] YESNO);
CREATE TABLE donor_list_custom18 (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL,
  [description] TEXT(255),
  [order] LONG,
  [default] YESNO,
  [visible] YESNO);
CREATE TABLE donor_list_custom19 (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL,
  [description] TEXT(255),
  [order] LONG,
  [default] YESNO,
  [visible] YESNO);
CREATE TABLE donor_list_custom20 (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL,
  [description] TEXT(255),
  [order] LONG,
  [default] YESNO,
  [visible] YESNO);
CREATE TABLE donor_list_custom21 (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL,
  [description] TEXT(255),
  [order] LONG,
  [default] YESNO,
  [visible] YESNO);
CREATE TABLE donor_list_custom22 (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL,
  [description] TEXT(255),
  [order] LONG,
  [default] YESNO,
  [visible] YESNO);
CREATE TABLE donor_list_custom23 (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL,
  [description] TEXT(255),
  [order] LONG,
  [default] YESNO,
  [visible] YESNO);
CREATE TABLE donor_list_custom24 (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL,
  [description] TEXT(255),
  [order] LONG,
  [default] YESNO,
  [visible] YESNO);
CREATE TABLE donor_list_custom25 (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL,
  [description] TEXT(255),
  [order] LONG,
  [default] YESNO,
  [visible] YESNO);
CREATE TABLE donor_list_custom100 (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL,
  [description] MEMO,
  [order] LONG,
  [default] YESNO,
  [visible] YESNO);
CREATE TABLE donor_list_custom101 (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL,
  [description] TEXT(255),
  [order] LONG,
  [default] YESNO,
  [visible] YESNO);
CREATE TABLE donor_list_custom102 (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL,
  [description] TEXT(255),
  [order] LONG,
  [default] YESNO,
  [visible] YESNO);
CREATE TABLE donor_list_custom103 (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL,
  [description] TEXT(255),
  [order] LONG,
  [default] YESNO,
  [visible] YESNO);
CREATE TABLE donor_list_custom104 (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL,
  [description] TEXT(255),
  [order] LONG,
  [default] YESNO,
  [visible] YESNO);
CREATE TABLE donor_list_custom105 (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL,
  [description] TEXT(255),
  [order] LONG,
  [default] YESNO,
  [visible] YESNO);
CREATE TABLE donor_list_custom106 (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL,
  [description] TEXT(255),
  [order] LONG,
  [default] YESNO,
  [visible] YESNO);
CREATE TABLE donor_list_custom107 (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL,
  [description] TEXT(255),
  [order] LONG,
  [default] YESNO,
  [visible] YESNO);
CREATE TABLE donor_list_custom108 (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL,
  [description] TEXT(255),
  [order] LONG,
  [default] YESNO,
  [visible] YESNO);
CREATE TABLE donor_list_custom109 (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL,
  [description] TEXT(255),
  [order] LONG,
  [default] YESNO,
  [visible] YESNO);
CREATE TABLE donor_list_custom110 (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL,
  [description] TEXT(255),
  [order] LONG,
  [default] YESNO,
  [visible] YESNO);
CREATE TABLE donor_list_custom111 (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL,
  [description] TEXT(255),
  [order] LONG,
  [default] YESNO,
  [visible] YESNO);
CREATE TABLE donor_list_custom112 (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL,
  [description] TEXT(255),
  [order] LONG,
  [default] YESNO,
  [visible] YESNO);
CREATE TABLE donor_list_custom113 (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL,
  [description] TEXT(255),
  [order] LONG,
  [default] YESNO,
  [visible] YESNO);
CREATE TABLE donor_list_custom114 (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL,
  [description] TEXT(255),
  [order] LONG,
  [default] YESNO,
  [visible] YESNO);
CREATE TABLE donor_list_custom115 (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL,
  [description] TEXT(255),
  [order] LONG,
  [default] YESNO,
  [visible] YESNO);
CREATE TABLE donor_list_custom116 (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL,
  [description] TEXT(255),
  [order] LONG,
  [default] YESNO,
  [visible] YESNO);
CREATE TABLE donor_list_custom117 (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL,
  [description] TEXT(255),
  [order] LONG,
  [default] YESNO,
  [visible] YESNO);
CREATE TABLE donor_list_custom118 (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL,
  [description] TEXT(255),
  [order] LONG,
  [default] YESNO,
  [visible] YESNO);
CREATE TABLE donor_list_custom119 (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL,
  [description] TEXT(255),
  [order] LONG,
  [default] YESNO,
  [visible] YESNO);
CREATE TABLE donor_list_gifts_custom1 (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL,
  [description] TEXT(255),
  [order] LONG,
  [default] YESNO,
  [visible] YESNO);
CREATE TABLE donor_list_gifts_custom2 (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL,
  [description] TEXT(255),
  [order] LONG,
  [default] YESNO,
  [visible] YESNO);
CREATE TABLE donor_list_gifts_custom3 (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL,
  [description] TEXT(255),
  [order] LONG,
  [default] YESNO,
  [visible] YESNO);
CREATE TABLE donor_list_gifts_custom4 (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL,
  [description] TEXT(255),
  [order] LONG,
  [default] YESNO,
  [visible] YESNO);
CREATE TABLE donor_list_gifts_custom5 (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL,
  [description] TEXT(255),
  [order] LONG,
  [default] YESNO,
  [visible] YESNO);
CREATE TABLE donor_list_gifts_custom6 (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL,
  [description] TEXT(255),
  [order] LONG,
  [default] YESNO,
  [visible] YESNO);
CREATE TABLE donor_list_gifts_custom7 (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL,
  [description] TEXT(255),
  [order] LONG,
  [default] YESNO,
  [visible] YESNO);
CREATE TABLE donor_list_gifts_custom8 (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL,
  [description] TEXT(255),
  [order] LONG,
  [default] YESNO,
  [visible] YESNO);
CREATE TABLE donor_list_gifts_custom9 (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL,
  [description] TEXT(255),
  [order] LONG,
  [default] YESNO,
  [visible] YESNO);
CREATE TABLE donor_list_gifts_custom10 (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL,
  [description] TEXT(255),
  [order] LONG,
  [default] YESNO,
  [visible] YESNO);
CREATE TABLE donor_list_gifts_custom11 (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL,
  [description] TEXT(255),
  [order] LONG,
  [default] YESNO,
  [visible] YESNO);
CREATE TABLE donor_list_gifts_custom12 (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL,
  [description] TEXT(255),
  [order] LONG,
  [default] YESNO,
  [visible] YESNO);
CREATE TABLE donor_list_gifts_custom13 (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL,
  [description] TEXT(255),
  [order] LONG,
  [default] YESNO,
  [visible] YESNO);
CREATE TABLE donor_list_gifts_custom14 (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL,
  [description] TEXT(255),
  [order] LONG,
  [default] YESNO,
  [visible] YESNO);
CREATE TABLE donor_list_gifts_custom15 (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL,
  [description] TEXT(255),
  [order] LONG,
  [default] YESNO,
  [visible] YESNO);
CREATE TABLE donor_list_gifts_custom16 (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL,
  [description] TEXT(255),
  [order] LONG,
  [default] YESNO,
  [visible] YESNO);
CREATE TABLE donor_list_gifts_custom17 (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL,
  [description] TEXT(255),
  [order] LONG,
  [default] YESNO,
  [visible] YESNO);
CREATE TABLE donor_list_gifts_custom18 (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL,
  [description] TEXT(255),
  [order] LONG,
  [default] YESNO,
  [visible] YESNO);
CREATE TABLE donor_list_gifts_custom19 (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL,
  [description] TEXT(255),
  [order] LONG,
  [default] YESNO,
  [visible] YESNO);
CREATE TABLE donor_list_gifts_custom20 (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL,
  [description] TEXT(255),
  [order] LONG,
  [default] YESNO,
  [visible] YESNO);
CREATE TABLE donor_list_gifts_custom21 (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL,
  [description] TEXT(255),
  [order] LONG,
  [default] YESNO,
  [visible] YESNO);
CREATE TABLE donor_list_gifts_custom22 (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL,
  [description] TEXT(255),
  [order] LONG,
  [default] YESNO,
  [visible] YESNO);
CREATE TABLE donor_list_gifts_custom23 (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL,
  [description] TEXT(255),
  [order] LONG,
  [default] YESNO,
  [visible] YESNO);
CREATE TABLE donor_list_gifts_custom24 (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL,
  [description] TEXT(255),
  [order] LONG,
  [default] YESNO,
  [visible] YESNO);
CREATE TABLE donor_list_gifts_custom25 (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL,
  [description] TEXT(255),
  [order] LONG,
  [default] YESNO,
  [visible] YESNO);
CREATE TABLE donor_list_gifts_custom100 (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL,
  [description] TEXT(255),
  [order] LONG,
  [default] YESNO,
  [visible] YESNO);
CREATE TABLE donor_list_gifts_custom101 (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL,
  [description] TEXT(255),
  [order] LONG,
  [default] YESNO,
  [visible] YESNO);
CREATE TABLE donor_list_gifts_custom102 (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL,
  [description] TEXT(255),
  [order] LONG,
  [default] YESNO,
  [visible] YESNO);
CREATE TABLE donor_list_gifts_custom103 (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL,
  [description] TEXT(255),
  [order] LONG,
  [default] YESNO,
  [visible] YESNO);
CREATE TABLE donor_list_gifts_custom104 (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL,
  [description] TEXT(255),
  [order] LONG,
  [default] YESNO,
  [visible] YESNO);
CREATE TABLE donor_list_gifts_custom105 (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL,
  [description] TEXT(255),
  [order] LONG,
  [default] YESNO,
  [visible] YESNO);
CREATE TABLE donor_list_gifts_custom106 (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL,
  [description] TEXT(255),
  [order] LONG,
  [default] YESNO,
  [visible] YESNO);
CREATE TABLE donor_list_gifts_custom107 (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL,
  [description] TEXT(255),
  [order] LONG,
  [default] YESNO,
  [visible] YESNO);
CREATE TABLE donor_list_gifts_custom108 (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL,
  [description] TEXT(255),
  [order] LONG,
  [default] YESNO,
  [visible] YESNO);
CREATE TABLE donor_list_gifts_custom109 (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL,
  [description] TEXT(255),
  [order] LONG,
  [default] YESNO,
  [visible] YESNO);
CREATE TABLE donor_list_gifts_custom110 (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL,
  [description] TEXT(255),
  [order] LONG,
  [default] YESNO,
  [visible] YESNO);
CREATE TABLE donor_list_gifts_custom111 (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL,
  [description] TEXT(255),
  [order] LONG,
  [default] YESNO,
  [visible] YESNO);
CREATE TABLE donor_list_gifts_custom112 (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL,
  [description] TEXT(255),
  [order] LONG,
  [default] YESNO,
  [visible] YESNO);
CREATE TABLE donor_list_gifts_custom113 (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL,
  [description] TEXT(255),
  [order] LONG,
  [default] YESNO,
  [visible] YESNO);
CREATE TABLE donor_list_gifts_custom114 (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL,
  [description] TEXT(255),
  [order] LONG,
  [default] YESNO,
  [visible] YESNO);
CREATE TABLE donor_list_gifts_custom115 (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL,
  [description] TEXT(255),
  [order] LONG,
  [default] YESNO,
  [visible] YESNO);
CREATE TABLE donor_list_gifts_custom116 (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL,
  [description] TEXT(255),
  [order] LONG,
  [default] YESNO,
  [visible] YESNO);
CREATE TABLE donor_list_gifts_custom117 (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL,
  [description] TEXT(255),
  [order] LONG,
  [default] YESNO,
  [visible] YESNO);
CREATE TABLE donor_list_gifts_custom118 (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL,
  [description] TEXT(255),
  [order] LONG,
  [default] YESNO,
  [visible] YESNO);
CREATE TABLE donor_list_gifts_custom119 (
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
  [order] LONG,
  -- The mailing lists' own columns (the mailings block below says more).
  [description] MEMO,
  [default] YESNO DEFAULT 0,
  [visible] YESNO DEFAULT -1,
  FKtemplate LONG DEFAULT 0,
  emailservicelistid TEXT(100) NOT NULL DEFAULT '',
  emailservicemode SHORT DEFAULT 0);

-- A member is in a list once per list GUID (empty for the saved list's own rows).
CREATE TABLE donor_mailing_lists (
  id COUNTER PRIMARY KEY,
  FKListId LONG NOT NULL,
  FKContentId LONG NOT NULL,
  ListGuid TEXT(255) NOT NULL DEFAULT '');

-- The gifts as far as the donor aggregates read them; the donations work owns the full table.

CREATE TABLE donor_gifts (
  Id COUNTER PRIMARY KEY,
  DonorId LONG NOT NULL,
  FKCreditId LONG,
  FKGrantId LONG,
  FKMembershipId LONG,
  Amount CURRENCY,
  GiftDate DATETIME,
  Acknowledged YESNO,
  -- The gift record's columns (the donations records).
  created DATETIME,
  userId LONG,
  anonymous YESNO DEFAULT 0,
  deductedAmount CURRENCY DEFAULT 0,
  notes MEMO,
  directed YESNO DEFAULT 0,
  directedPurpose TEXT(255),
  solicitor TEXT(255),
  FKsource LONG DEFAULT 0,
  FKfund LONG DEFAULT 0,
  FKcampaign LONG DEFAULT 0,
  FKhonorarium LONG DEFAULT 0,
  howAcknowledged TEXT(255),
  acknowledgedDate DATETIME,
  acknowledgedMailingList YESNO DEFAULT 0,
  custom1 TEXT(255),
  custom2 TEXT(255),
  custom3 TEXT(255),
  custom4 TEXT(255),
  custom5 TEXT(255),
  custom6 TEXT(255),
  custom7 TEXT(255),
  custom8 TEXT(255),
  custom9 TEXT(255),
  custom10 TEXT(255),
  custom11 TEXT(255),
  custom12 TEXT(255),
  custom13 TEXT(255),
  custom14 TEXT(255),
  custom15 TEXT(255),
  custom16 TEXT(255),
  custom17 TEXT(255),
  custom18 TEXT(255),
  custom19 TEXT(255),
  custom20 TEXT(255),
  custom21 TEXT(255),
  custom22 TEXT(255),
  custom23 TEXT(255),
  custom24 TEXT(255),
  custom25 TEXT(255),
  custom50 DATETIME,
  custom51 DATETIME,
  custom52 DATETIME,
  custom53 DATETIME,
  custom54 DATETIME,
  custom55 DATETIME,
  custom56 DATETIME,
  custom57 DATETIME,
  custom58 DATETIME,
  custom59 DATETIME,
  FKcustom100 LONG,
  FKcustom101 LONG,
  FKcustom102 LONG,
  FKcustom103 LONG,
  FKcustom104 LONG,
  FKcustom105 LONG,
  FKcustom106 LONG,
  FKcustom107 LONG,
  FKcustom108 LONG,
  FKcustom109 LONG,
  FKcustom110 LONG,
  FKcustom111 LONG,
  FKcustom112 LONG,
  FKcustom113 LONG,
  FKcustom114 LONG,
  FKcustom115 LONG,
  FKcustom116 LONG,
  FKcustom117 LONG,
  FKcustom118 LONG,
  FKcustom119 LONG,
  custom150 DOUBLE,
  custom151 DOUBLE,
  custom152 DOUBLE,
  custom153 DOUBLE,
  custom154 DOUBLE,
  custom155 DOUBLE,
  custom156 DOUBLE,
  custom157 DOUBLE,
  custom158 DOUBLE,
  custom159 DOUBLE,
  custom200 CURRENCY,
  custom201 CURRENCY,
  custom202 CURRENCY,
  custom203 CURRENCY,
  custom204 CURRENCY,
  custom205 CURRENCY,
  custom206 CURRENCY,
  custom207 CURRENCY,
  custom208 CURRENCY,
  custom209 CURRENCY,
  FKdefaultReceiptGroup LONG DEFAULT 0,
  receiptPayments YESNO DEFAULT 0,
  createdBy LONG,
  dateEntered DATETIME,
  dateLastAction DATETIME,
  lastActionBy LONG,
  lastAction TEXT(50),
  FKEventId LONG DEFAULT 0,
  FKReservationId LONG DEFAULT 0,
  pledge YESNO DEFAULT 0,
  closed YESNO DEFAULT 0,
  deleted YESNO DEFAULT 0,
  FKMatch LONG DEFAULT 0,
  OriginalPledgeAmount CURRENCY DEFAULT 0);

-- The soft credits of gifts (the payments and their ledger rows come with the ledger, below).

CREATE TABLE donor_gifts_payments_credits (
  Id COUNTER PRIMARY KEY,
  FKPayment LONG NOT NULL,
  CreditDonorId LONG NOT NULL,
  CreditAmount CURRENCY DEFAULT 0,
  ExcludeFromDonationDonorOverallGiving YESNO DEFAULT 0,
  Acknowledged YESNO DEFAULT 0,
  HowAcknowledged TEXT(255),
  AcknowledgedDate DATETIME,
  AcknowledgedMailingList YESNO DEFAULT 0);

-- The donor aggregates: one row per donor, kept by the aggregates refresh and update.

CREATE TABLE donor_ext_aggregates (
  FKDonorId LONG NOT NULL PRIMARY KEY,
  FKGroupIdString MEMO,
  GroupNameString TEXT(255),
  FKMailingListIdString MEMO,
  MailingListNameString TEXT(255),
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

-- A donor's gifts in date order, with the columns the aggregates refresh reads: the refresh's
-- grouped pass walks this index alone, never the wide gift rows.
CREATE INDEX idx_donor_gifts_donor ON donor_gifts (DonorId, GiftDate, Id, [deleted], pledge, Amount, Acknowledged);

CREATE TABLE donor_recurring_donation_profiles (
  Id COUNTER PRIMARY KEY,
  FKDonorId LONG DEFAULT 0,
  [name] TEXT(255) NOT NULL DEFAULT '',
  frequency LONG DEFAULT 0,
  amount CURRENCY DEFAULT 0,
  monthlyAmount CURRENCY DEFAULT 0,
  status LONG DEFAULT 1,
  startDate DATETIME,
  endDate DATETIME,
  FKPaymentType LONG DEFAULT 1,
  FKFund LONG DEFAULT 0,
  FKCampaign LONG DEFAULT 1,
  FKAppeal LONG DEFAULT 1,
  FKHonorarium LONG DEFAULT 0,
  DirectedPurpose TEXT(255),
  CreateUser LONG,
  CreateDate DATETIME,
  LastUpdateUser LONG,
  LastUpdateDate DATETIME,
  CurrentPeriodStart DATETIME,
  CurrentPeriodEnd DATETIME,
  CurrentPeriodLastUpdate DATETIME,
  CreditCardToken TEXT(255),
  CreditAccountNumber TEXT(255),
  CreditExpiresMonth LONG DEFAULT 0,
  CreditExpiresYear LONG DEFAULT 0,
  CreditCardType LONG DEFAULT 1);

CREATE INDEX idx_donor_recurring_donation_profiles_donor ON donor_recurring_donation_profiles (FKDonorId);

-- Campaigns and appeals (gift sources): the code lists a gift and a recurring profile name.
CREATE TABLE donor_campaigns (
  id COUNTER PRIMARY KEY,
  [value] TEXT(255) NOT NULL,
  [description] MEMO,
  goal CURRENCY DEFAULT 0,
  budgetedexpenses CURRENCY DEFAULT 0,
  actualexpenses CURRENCY DEFAULT 0,
  [order] LONG DEFAULT 0,
  [default] YESNO,
  [visible] YESNO);

CREATE TABLE donor_list_gifts_sources (
  id COUNTER PRIMARY KEY,
  [value] TEXT(255) NOT NULL,
  [description] TEXT(255),
  [order] LONG DEFAULT 0,
  [default] YESNO,
  [visible] YESNO);

-- Row 1 of the campaigns and of the appeals is "none": what a new gift names when nothing decides
-- its campaign or appeal, and what a removed item's gifts move to.
INSERT INTO donor_campaigns (id, [value], [description], goal, budgetedexpenses, actualexpenses, [order], [default], [visible]) VALUES (1, '(none)', '', 0, 0, 0, 0, 0, -1);
INSERT INTO donor_list_gifts_sources (id, [value], [description], [order], [default], [visible]) VALUES (1, '(none)', '', 0, 0, -1);

CREATE INDEX idx_donor_gifts_payments_credits_payment ON donor_gifts_payments_credits (FKPayment);

CREATE INDEX idx_donor_gifts_payments_credits_donor ON donor_gifts_payments_credits (CreditDonorId);

CREATE INDEX idx_donor_donorgroups_donor ON donor_donorgroups (FKdonorId);

CREATE INDEX idx_donor_mailing_lists_content ON donor_mailing_lists (FKContentId);
CREATE INDEX idx_donor_mailing_lists_list ON donor_mailing_lists (FKListId, ListGuid);

CREATE UNIQUE INDEX PrimaryKey ON donor_mailing_lists (FKListId, FKContentId, ListGuid);

CREATE INDEX idx_donor_list_mailinglists_emailservice ON donor_list_mailinglists (emailservicelistid);

-- The gift histories, the simple donor list and the donor, grant and editable gift summaries are
-- made after this description by the installers the schema steps share (benivo/schema).

-- The users' saved SmartEntry work. The SmartEntry page designs (donor_list_batchentry_definitions
-- with the three standard ones), the five field lists and the recurring profile titles list are
-- made after this description by the installers the schema steps share (benivo/schema).
CREATE TABLE donor_saved_smartentry (
  Id COUNTER PRIMARY KEY,
  UserId LONG DEFAULT 0,
  smartEntryId LONG DEFAULT 0,
  dateEntered DATETIME,
  entryData MEMO NOT NULL DEFAULT '',
  saveType TEXT(255) NOT NULL DEFAULT '',
  [name] TEXT(255) NOT NULL DEFAULT '',
  sessionId TEXT(255) NOT NULL DEFAULT '',
  [shared] YESNO NOT NULL DEFAULT 0,
  allowEdit YESNO NOT NULL DEFAULT 0);

CREATE INDEX idx_SessionId ON donor_saved_smartentry (sessionId);

-- ==== Donors: the donor tables (end).

-- ==== Mailings (begin): letter templates (their categories come from the shared installers), the field definitions of
-- letters' merge elements, and the built-in mailing lists and templates. The schema-upgrade
-- work reconciles this block with its own steps (SCHEMA-UPGRADE: reconcile).

CREATE TABLE donor_mailing_templates (
  id COUNTER PRIMARY KEY,
  [name] TEXT(255),
  [type] LONG,
  listid LONG,
  content MEMO,
  textcontent MEMO,
  [visible] YESNO DEFAULT -1,
  FKCategory LONG DEFAULT 0,
  [order] LONG DEFAULT 0);

CREATE TABLE donor_list_mailing_definitions (
  Id COUNTER PRIMARY KEY,
  [Value] MEMO NOT NULL DEFAULT '');

INSERT INTO donor_mailing_templates (id, [name], [type], listid, content, textcontent, [visible], FKCategory, [order]) VALUES (1, 'Donor Letter', -1, 0, '<p>Dear {salutationformal},</p><p>[Enter your mailing text here]</p>', 'Dear {salutationformal}, [Enter your mailing text here]', -1, 1, 1);
INSERT INTO donor_mailing_templates (id, [name], [type], listid, content, textcontent, [visible], FKCategory, [order]) VALUES (16, 'Donation Thank You Letter', 2, 0, '<p>Dear {salutationformal},</p><p>Thank you for your gift of {actualamount} received on {actualdate}.</p>', 'Dear {salutationformal}, Thank you for your gift of {actualamount} received on {actualdate}.', -1, 1, 16);
INSERT INTO donor_mailing_templates (id, [name], [type], listid, content, textcontent, [visible], FKCategory, [order]) VALUES (17, 'Pledge Thank You Letter', 4, 0, '<p>Dear {salutationformal},</p><p>Thank you for your pledge of {pledgeamount}.</p>', 'Dear {salutationformal}, Thank you for your pledge of {pledgeamount}.', -1, 1, 17);
INSERT INTO donor_list_mailinglists (id, [value], contentType, [order], [description], [default], [visible], FKtemplate, emailservicelistid, emailservicemode) VALUES (2, 'Donations To Acknowledge', 2, 2, 'Donations waiting for their thank-you letter', 0, -1, 16, '', 0);
-- The receipts list's letter is the receipt letter the shared installers add after these rows
-- ("Canadian Gift Receipt", id 18, listid 3): a receipt mailing starts with its list's letter.
INSERT INTO donor_list_mailinglists (id, [value], contentType, [order], [description], [default], [visible], FKtemplate, emailservicelistid, emailservicemode) VALUES (3, 'Receipts', 2, 3, 'Donation receipts to print (shared by all users)', 0, 0, 18, '', 0);
INSERT INTO donor_list_mailinglists (id, [value], contentType, [order], [description], [default], [visible], FKtemplate, emailservicelistid, emailservicemode) VALUES (4, 'Pledges To Acknowledge', 4, 4, 'Pledges waiting for their thank-you letter', 0, -1, 17, '', 0);
INSERT INTO donor_list_mailinglists (id, [value], contentType, [order], [description], [default], [visible], FKtemplate, emailservicelistid, emailservicemode) VALUES (7, 'Donation Conversion List', 2, 7, 'Donations of a converted smart list (hidden)', 0, 0, 16, '', 0);
INSERT INTO donor_list_mailinglists (id, [value], contentType, [order], [description], [default], [visible], FKtemplate, emailservicelistid, emailservicemode) VALUES (8, 'Pledge Conversion List', 4, 8, 'Pledges of a converted smart list (hidden)', 0, 0, 17, '', 0);
INSERT INTO donor_list_mailinglists (id, [value], contentType, [order], [description], [default], [visible], FKtemplate, emailservicelistid, emailservicemode) VALUES (1000, 'Donor Letters', -1, 1000, 'Common mailings list (hidden)', -1, 0, 1, '', 0);

-- ==== Mailings (end).

-- ==== Contact information, relationships and groups (begin): a donor's addresses, phone
-- numbers and e-mail addresses, the state and country lists, relationships and their roles,
-- the unique group names and memberships, and the VaredIdadid events and teams.

CREATE TABLE donor_contactInfo_addresses (
  id COUNTER PRIMARY KEY,
  FKdonorId LONG,
  [name] TEXT(255),
  address1 TEXT(255),
  address2 TEXT(255),
  city TEXT(255),
  FKstate LONG DEFAULT 0,
  zip TEXT(50),
  deliverypoint TEXT(5),
  FKcountry LONG DEFAULT 0,
  Seasonal YESNO,
  BegMonth SMALLINT DEFAULT 0,
  BegDay SMALLINT DEFAULT 0,
  EndMonth SMALLINT DEFAULT 0,
  EndDay SMALLINT DEFAULT 0,
  phoneNumber LONG DEFAULT 0,
  faxNumber LONG DEFAULT 0,
  latitude DOUBLE DEFAULT 0,
  longitude DOUBLE DEFAULT 0,
  [order] LONG DEFAULT 0);

CREATE TABLE donor_contactInfo_phones (
  id COUNTER PRIMARY KEY,
  FKdonorId LONG DEFAULT 0,
  [name] TEXT(255),
  [value] TEXT(255),
  [order] LONG DEFAULT 0);

CREATE TABLE donor_contactInfo_emails (
  id COUNTER PRIMARY KEY,
  FKdonorId LONG DEFAULT 0,
  [name] TEXT(255),
  [value] TEXT(255),
  [order] LONG DEFAULT 0);

CREATE TABLE donor_list_states (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL,
  [description] TEXT(255),
  [order] LONG,
  [default] YESNO,
  [visible] YESNO);

CREATE TABLE donor_list_countries (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL,
  [description] TEXT(255),
  [order] LONG,
  [default] YESNO,
  [visible] YESNO);

-- Each relationship is two rows, one per donor, the second mirroring the first.
CREATE TABLE donor_donor_relationships (
  id COUNTER PRIMARY KEY,
  FKDonorId LONG NOT NULL,
  FKRelatedToId LONG NOT NULL,
  DonorRoleId LONG NOT NULL,
  DonorRelatedToRoleId LONG NOT NULL,
  Notes MEMO);

CREATE TABLE donor_list_roles (
  id COUNTER PRIMARY KEY,
  [type] LONG DEFAULT 0,
  [value] TEXT(100) NOT NULL,
  [description] TEXT(255),
  [order] LONG DEFAULT 0,
  [default] YESNO,
  [visible] YESNO);

CREATE INDEX idx_donor_contactInfo_addresses_donor ON donor_contactInfo_addresses (FKdonorId);

CREATE INDEX idx_donor_contactInfo_phones_donor ON donor_contactInfo_phones (FKdonorId);

CREATE INDEX idx_donor_contactInfo_emails_donor ON donor_contactInfo_emails (FKdonorId);

CREATE INDEX idx_donor_donor_relationships_donor ON donor_donor_relationships (FKDonorId);

CREATE INDEX idx_donor_donor_relationships_related ON donor_donor_relationships (FKRelatedToId);

-- A role name is unique within its type, a group name unique, a membership held once.
CREATE UNIQUE INDEX idx_donor_list_roles_type_value ON donor_list_roles ([type], [value]);

CREATE UNIQUE INDEX idx_donor_list_group_value ON donor_list_group ([value]);

CREATE UNIQUE INDEX idx_donor_donorgroups_member ON donor_donorgroups (FKdonorId, FKGroupId);

-- The family roles, "Household" and "Household Member" the defaults (the states, "no state" first,
-- and the countries come from the shared lists after this description: id 1 of the countries
-- "no country" and id 2 the United States, the country the standard SmartEntry pages give a new
-- donor's address).
INSERT INTO donor_list_roles ([type], [value], [description], [order], [default], [visible]) VALUES (3, 'Parents', '', 1, 0, -1);
INSERT INTO donor_list_roles ([type], [value], [description], [order], [default], [visible]) VALUES (3, 'Household', '', 2, -1, -1);
INSERT INTO donor_list_roles ([type], [value], [description], [order], [default], [visible]) VALUES (3, 'Child', '', 3, 0, -1);
INSERT INTO donor_list_roles ([type], [value], [description], [order], [default], [visible]) VALUES (3, 'Partner', '', 4, 0, -1);
INSERT INTO donor_list_roles ([type], [value], [description], [order], [default], [visible]) VALUES (3, 'Household Member', '', 5, -1, -1);

-- The stored contact sets of one donor: address lines joined by a line break, "City, ST ZIP",
-- empty texts (0 for the position) where a link names no row; the same as the server's procedures.
CREATE PROCEDURE sp_donor_contactInfo_update ([@id] Long) AS
UPDATE ((((donor_donors AS d LEFT JOIN donor_contactInfo_addresses AS a ON a.id = d.FKMailing) LEFT JOIN donor_list_states AS s ON s.id = a.FKstate) LEFT JOIN donor_list_countries AS c ON c.id = a.FKcountry) LEFT JOIN donor_contactInfo_phones AS p ON p.id = d.FKPhone) LEFT JOIN donor_contactInfo_emails AS e ON e.id = d.FKEmail
SET d.[address] = Nz(a.address1, '') & IIf(Nz(a.address2, '') <> '', Chr(13) & Chr(10) & a.address2, ''),
  d.[citystate] = Nz(a.city, '') & IIf(Nz(s.[value], '') <> '', IIf(Nz(a.city, '') <> '', ', ', '') & s.[value], '') & IIf(Nz(a.zip, '') <> '', IIf(Nz(a.city, '') <> '' Or Nz(s.[value], '') <> '', ' ', '') & a.zip, ''),
  d.[addressName] = Nz(a.name, ''), d.[address1] = Nz(a.address1, ''), d.[address2] = Nz(a.address2, ''), d.[city] = Nz(a.city, ''),
  d.[state] = Nz(s.[value], ''), d.[zip] = Nz(a.zip, ''), d.[country] = Nz(c.[value], ''),
  d.latitude = Nz(a.latitude, 0), d.longitude = Nz(a.longitude, 0),
  d.[emailName] = Nz(e.name, ''), d.[email] = Nz(e.[value], ''), d.[phoneName] = Nz(p.name, ''), d.[phone] = Nz(p.[value], '')
WHERE d.id = [@id];

CREATE PROCEDURE sp_donor_contactInfo_update2 ([@id] Long) AS
UPDATE ((((donor_donors AS d LEFT JOIN donor_contactInfo_addresses AS a ON a.id = d.FKAddress2) LEFT JOIN donor_list_states AS s ON s.id = a.FKstate) LEFT JOIN donor_list_countries AS c ON c.id = a.FKcountry) LEFT JOIN donor_contactInfo_phones AS p ON p.id = d.FKPhone2) LEFT JOIN donor_contactInfo_emails AS e ON e.id = d.FKEmail2
SET d.[addresslines2] = Nz(a.address1, '') & IIf(Nz(a.address2, '') <> '', Chr(13) & Chr(10) & a.address2, ''),
  d.[citystate2] = Nz(a.city, '') & IIf(Nz(s.[value], '') <> '', IIf(Nz(a.city, '') <> '', ', ', '') & s.[value], '') & IIf(Nz(a.zip, '') <> '', IIf(Nz(a.city, '') <> '' Or Nz(s.[value], '') <> '', ' ', '') & a.zip, ''),
  d.[addressName2] = Nz(a.name, ''), d.[address2line1] = Nz(a.address1, ''), d.[address2line2] = Nz(a.address2, ''), d.[city2] = Nz(a.city, ''),
  d.[state2] = Nz(s.[value], ''), d.[zip2] = Nz(a.zip, ''), d.[country2] = Nz(c.[value], ''),
  d.[emailName2] = Nz(e.name, ''), d.[email2] = Nz(e.[value], ''), d.[phoneName2] = Nz(p.name, ''), d.[phone2] = Nz(p.[value], '')
WHERE d.id = [@id];

CREATE PROCEDURE sp_donor_contactInfo_update3 ([@id] Long) AS
UPDATE ((((donor_donors AS d LEFT JOIN donor_contactInfo_addresses AS a ON a.id = d.FKAddress3) LEFT JOIN donor_list_states AS s ON s.id = a.FKstate) LEFT JOIN donor_list_countries AS c ON c.id = a.FKcountry) LEFT JOIN donor_contactInfo_phones AS p ON p.id = d.FKPhone3) LEFT JOIN donor_contactInfo_emails AS e ON e.id = d.FKEmail3
SET d.[addresslines3] = Nz(a.address1, '') & IIf(Nz(a.address2, '') <> '', Chr(13) & Chr(10) & a.address2, ''),
  d.[citystate3] = Nz(a.city, '') & IIf(Nz(s.[value], '') <> '', IIf(Nz(a.city, '') <> '', ', ', '') & s.[value], '') & IIf(Nz(a.zip, '') <> '', IIf(Nz(a.city, '') <> '' Or Nz(s.[value], '') <> '', ' ', '') & a.zip, ''),
  d.[addressName3] = Nz(a.name, ''), d.[address3line1] = Nz(a.address1, ''), d.[address3line2] = Nz(a.address2, ''), d.[city3] = Nz(a.city, ''),
  d.[state3] = Nz(s.[value], ''), d.[zip3] = Nz(a.zip, ''), d.[country3] = Nz(c.[value], ''),
  d.[emailName3] = Nz(e.name, ''), d.[email3] = Nz(e.[value], ''), d.[phoneName3] = Nz(p.name, ''), d.[phone3] = Nz(p.[value], '')
WHERE d.id = [@id];

-- ==== Contact information, relationships and groups (end).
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

-- The gifts entered last first (the gift lists by creation read their first page from it).
CREATE INDEX idx_donor_gifts_created ON donor_gifts (created, Id);

INSERT INTO donor_saved_lists_categories ([Value], Description, [Default], [Order], [Visible], [reserved]) VALUES ('General', 'Lists of every kind', -1, 1, -1, 0);

-- ==== Smart lists (end).

-- ==== Actions: actions (events, tasks, notes, files) and their assignments to users and records
-- (begin). A database of an earlier schema receives these tables and indexes from the schema
-- upgrade (SCHEMA-UPGRADE: add).
CREATE TABLE actions_actions (
  actionId COUNTER PRIMARY KEY,
  actionType LONG DEFAULT 0,
  actionState LONG DEFAULT 1,
  actionLastState LONG DEFAULT 0,
  actionDateTimePrimary DATETIME,
  actionDateTimeSecondary DATETIME,
  actionSensitivity LONG DEFAULT 1,
  actionTitle TEXT(255),
  actionBody MEMO,
  actionReference TEXT(255),
  actionGroup TEXT(50),
  actionOwner LONG DEFAULT 0,
  IsAlert YESNO DEFAULT 0,
  actionFKGrantId LONG DEFAULT 0,
  actionFKPaymentId LONG DEFAULT 0,
  actionDateEntered DATETIME,
  actionCreatedBy LONG DEFAULT 0,
  actionLastAction TEXT(50) DEFAULT '',
  actionLastActionBy LONG DEFAULT 0,
  actionDateLastAction DATETIME,
  actionCompletedBy LONG DEFAULT 0,
  actionDateCompleted DATETIME);

CREATE INDEX idx_actionFKGrantId ON actions_actions (actionFKGrantId);
CREATE INDEX idx_actionFKPaymentId ON actions_actions (actionFKPaymentId);
CREATE INDEX idx_actions_primary ON actions_actions (actionDateTimePrimary);

CREATE TABLE actions_assignments (
  assignId COUNTER PRIMARY KEY,
  assignFKActionId LONG NOT NULL,
  assignFKEntityId LONG NOT NULL,
  assignIsUser YESNO DEFAULT 0,
  assignState LONG DEFAULT 1,
  assignLastState LONG DEFAULT 0,
  assignReminder DATETIME,
  assignWasNotified YESNO DEFAULT 0);

CREATE INDEX idx_assign_action ON actions_assignments (assignFKActionId);
CREATE INDEX idx_assign_entity ON actions_assignments (assignFKEntityId, assignIsUser);
CREATE INDEX idx_assign_reminder ON actions_assignments (assignFKEntityId, assignWasNotified, assignReminder);
-- ==== Actions (end).

-- ==== Reports: the saved reports, each a user's named copy of a report's settings (begin). A
-- database of an earlier schema receives this table and its indexes from the schema upgrade
-- (SCHEMA-UPGRADE: add).
CREATE TABLE donor_saved_reports (
  Id COUNTER PRIMARY KEY,
  UserId LONG DEFAULT 0,
  ReportKey TEXT(255),
  Name TEXT(50),
  Description MEMO,
  Shared YESNO DEFAULT 0);

CREATE INDEX idx_UserId ON donor_saved_reports (UserId);
CREATE INDEX idx_ReportKey ON donor_saved_reports (ReportKey);
-- ==== Reports (end).


-- The database's identity (db_guid) is made at its first open, so no two copies share one.
INSERT INTO INTERNAL_settings (settingName, settingValue) VALUES ('dbname', 'New Database');
INSERT INTO INTERNAL_settings (settingName, settingValue) VALUES ('db_new', '1');
INSERT INTO INTERNAL_settings (settingName, settingValue) VALUES ('db_schema', '31');
-- What the sign-in mends in databases of older builds, a new one has already.
INSERT INTO INTERNAL_settings (settingName, settingValue) VALUES ('db_mended_donor_flags', '1');
INSERT INTO INTERNAL_settings (settingName, settingValue) VALUES ('db_mended_user_names', '1');
INSERT INTO INTERNAL_settings (settingName, settingValue) VALUES ('db_mended_stored_queries', '1');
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
  description MEMO,
  [readonly] YESNO);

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

-- The code lists of the contact records and of the VaredIdadid events and teams.
INSERT INTO donor_lists ([key], tableName, display, description) VALUES ('state', 'donor_list_states', 'States', '');
INSERT INTO donor_lists ([key], tableName, display, description) VALUES ('country', 'donor_list_countries', 'Countries', '');
INSERT INTO donor_lists ([key], tableName, display, description) VALUES ('donortype', 'donor_list_donortypes', 'Donor Categories', 'Category of Donor');
INSERT INTO donor_lists ([key], tableName, display, description) VALUES ('status', 'donor_list_status', 'Donor Statuses', 'Where the donor stands with the organization');
INSERT INTO donor_lists ([key], tableName, display, description) VALUES ('source', 'donor_list_source', 'Donor Sources', 'How the donor came to the organization');
INSERT INTO donor_lists ([key], tableName, display, description) VALUES ('contacttype', 'donor_list_contacttypes', 'Contact Types', 'How the donor prefers to be contacted');
INSERT INTO donor_lists ([key], tableName, display, description) VALUES ('receiptgroup', 'donor_list_receiptgroups', 'Receipt Groups', 'How the donor''s gifts are receipted');
INSERT INTO donor_lists ([key], tableName, display, description) VALUES ('assignedto', 'donor_list_assignedto', 'Assigned To', 'The name of the user or person who is responsible for a donor');
INSERT INTO donor_lists ([key], tableName, display, description) VALUES ('custom1', 'donor_list_custom1', 'Custom1', '');
INSERT INTO donor_lists ([key], tableName, display, description) VALUES ('custom2', 'donor_list_custom2', 'Custom2', '');
INSERT INTO donor_lists ([key], tableName, display, description) VALUES ('custom3', 'donor_list_custom3', 'Custom3', '');
INSERT INTO donor_lists ([key], tableName, display, description) VALUES ('custom4', 'donor_list_custom4', 'Custom4', '');
INSERT INTO donor_lists ([key], tableName, display, description) VALUES ('custom5', 'donor_list_custom5', 'Custom5', '');
INSERT INTO donor_lists ([key], tableName, display, description) VALUES ('custom6', 'donor_list_custom6', 'Custom6', '');
INSERT INTO donor_lists ([key], tableName, display, description) VALUES ('custom7', 'donor_list_custom7', 'Custom7', '');
INSERT INTO donor_lists ([key], tableName, display, description) VALUES ('custom8', 'donor_list_custom8', 'Custom8', '');
INSERT INTO donor_lists ([key], tableName, display, description) VALUES ('custom9', 'donor_list_custom9', 'Custom9', '');
INSERT INTO donor_lists ([key], tableName, display, description) VALUES ('custom10', 'donor_list_custom10', 'Custom10', '');
INSERT INTO donor_lists ([key], tableName, display, description) VALUES ('custom11', 'donor_list_custom11', 'Custom11', '');
INSERT INTO donor_lists ([key], tableName, display, description) VALUES ('custom12', 'donor_list_custom12', 'Custom12', '');
INSERT INTO donor_lists ([key], tableName, display, description) VALUES ('custom13', 'donor_list_custom13', 'Custom13', '');
INSERT INTO donor_lists ([key], tableName, display, description) VALUES ('custom14', 'donor_list_custom14', 'Custom14', '');
INSERT INTO donor_lists ([key], tableName, display, description) VALUES ('custom15', 'donor_list_custom15', 'Custom15', '');
INSERT INTO donor_lists ([key], tableName, display, description) VALUES ('custom16', 'donor_list_custom16', 'Custom16', '');
INSERT INTO donor_lists ([key], tableName, display, description) VALUES ('custom17', 'donor_list_custom17', 'Custom17', '');
INSERT INTO donor_lists ([key], tableName, display, description) VALUES ('custom18', 'donor_list_custom18', 'Custom18', '');
INSERT INTO donor_lists ([key], tableName, display, description) VALUES ('custom19', 'donor_list_custom19', 'Custom19', '');
INSERT INTO donor_lists ([key], tableName, display, description) VALUES ('custom20', 'donor_list_custom20', 'Custom20', '');
INSERT INTO donor_lists ([key], tableName, display, description) VALUES ('custom21', 'donor_list_custom21', 'Custom21', '');
INSERT INTO donor_lists ([key], tableName, display, description) VALUES ('custom22', 'donor_list_custom22', 'Custom22', '');
INSERT INTO donor_lists ([key], tableName, display, description) VALUES ('custom23', 'donor_list_custom23', 'Custom23', '');
INSERT INTO donor_lists ([key], tableName, display, description) VALUES ('custom24', 'donor_list_custom24', 'Custom24', '');
INSERT INTO donor_lists ([key], tableName, display, description) VALUES ('custom25', 'donor_list_custom25', 'Custom25', '');
INSERT INTO donor_lists ([key], tableName, display, description) VALUES ('custom100', 'donor_list_custom100', 'Custom100', '');
INSERT INTO donor_lists ([key], tableName, display, description) VALUES ('custom101', 'donor_list_custom101', 'Custom101', '');
INSERT INTO donor_lists ([key], tableName, display, description) VALUES ('custom102', 'donor_list_custom102', 'Custom102', '');
INSERT INTO donor_lists ([key], tableName, display, description) VALUES ('custom103', 'donor_list_custom103', 'Custom103', '');
INSERT INTO donor_lists ([key], tableName, display, description) VALUES ('custom104', 'donor_list_custom104', 'Custom104', '');
INSERT INTO donor_lists ([key], tableName, display, description) VALUES ('custom105', 'donor_list_custom105', 'Custom105', '');
INSERT INTO donor_lists ([key], tableName, display, description) VALUES ('custom106', 'donor_list_custom106', 'Custom106', '');
INSERT INTO donor_lists ([key], tableName, display, description) VALUES ('custom107', 'donor_list_custom107', 'Custom107', '');
INSERT INTO donor_lists ([key], tableName, display, description) VALUES ('custom108', 'donor_list_custom108', 'Custom108', '');
INSERT INTO donor_lists ([key], tableName, display, description) VALUES ('custom109', 'donor_list_custom109', 'Custom109', '');
INSERT INTO donor_lists ([key], tableName, display, description) VALUES ('custom110', 'donor_list_custom110', 'Custom110', '');
INSERT INTO donor_lists ([key], tableName, display, description) VALUES ('custom111', 'donor_list_custom111', 'Custom111', '');
INSERT INTO donor_lists ([key], tableName, display, description) VALUES ('custom112', 'donor_list_custom112', 'Custom112', '');
INSERT INTO donor_lists ([key], tableName, display, description) VALUES ('custom113', 'donor_list_custom113', 'Custom113', '');
INSERT INTO donor_lists ([key], tableName, display, description) VALUES ('custom114', 'donor_list_custom114', 'Custom114', '');
INSERT INTO donor_lists ([key], tableName, display, description) VALUES ('custom115', 'donor_list_custom115', 'Custom115', '');
INSERT INTO donor_lists ([key], tableName, display, description) VALUES ('custom116', 'donor_list_custom116', 'Custom116', '');
INSERT INTO donor_lists ([key], tableName, display, description) VALUES ('custom117', 'donor_list_custom117', 'Custom117', '');
INSERT INTO donor_lists ([key], tableName, display, description) VALUES ('custom118', 'donor_list_custom118', 'Custom118', '');
INSERT INTO donor_lists ([key], tableName, display, description) VALUES ('custom119', 'donor_list_custom119', 'Custom119', '');
INSERT INTO donor_lists ([key], tableName, display, description) VALUES ('gifts_custom1', 'donor_list_gifts_custom1', 'Custom1', '');
INSERT INTO donor_lists ([key], tableName, display, description) VALUES ('gifts_custom2', 'donor_list_gifts_custom2', 'Custom2', '');
INSERT INTO donor_lists ([key], tableName, display, description) VALUES ('gifts_custom3', 'donor_list_gifts_custom3', 'Custom3', '');
INSERT INTO donor_lists ([key], tableName, display, description) VALUES ('gifts_custom4', 'donor_list_gifts_custom4', 'Custom4', '');
INSERT INTO donor_lists ([key], tableName, display, description) VALUES ('gifts_custom5', 'donor_list_gifts_custom5', 'Custom5', '');
INSERT INTO donor_lists ([key], tableName, display, description) VALUES ('gifts_custom6', 'donor_list_gifts_custom6', 'Custom6', '');
INSERT INTO donor_lists ([key], tableName, display, description) VALUES ('gifts_custom7', 'donor_list_gifts_custom7', 'Custom7', '');
INSERT INTO donor_lists ([key], tableName, display, description) VALUES ('gifts_custom8', 'donor_list_gifts_custom8', 'Custom8', '');
INSERT INTO donor_lists ([key], tableName, display, description) VALUES ('gifts_custom9', 'donor_list_gifts_custom9', 'Custom9', '');
INSERT INTO donor_lists ([key], tableName, display, description) VALUES ('gifts_custom10', 'donor_list_gifts_custom10', 'Custom10', '');
INSERT INTO donor_lists ([key], tableName, display, description) VALUES ('gifts_custom11', 'donor_list_gifts_custom11', 'Custom11', '');
INSERT INTO donor_lists ([key], tableName, display, description) VALUES ('gifts_custom12', 'donor_list_gifts_custom12', 'Custom12', '');
INSERT INTO donor_lists ([key], tableName, display, description) VALUES ('gifts_custom13', 'donor_list_gifts_custom13', 'Custom13', '');
INSERT INTO donor_lists ([key], tableName, display, description) VALUES ('gifts_custom14', 'donor_list_gifts_custom14', 'Custom14', '');
INSERT INTO donor_lists ([key], tableName, display, description) VALUES ('gifts_custom15', 'donor_list_gifts_custom15', 'Custom15', '');
INSERT INTO donor_lists ([key], tableName, display, description) VALUES ('gifts_custom16', 'donor_list_gifts_custom16', 'Custom16', '');
INSERT INTO donor_lists ([key], tableName, display, description) VALUES ('gifts_custom17', 'donor_list_gifts_custom17', 'Custom17', '');
INSERT INTO donor_lists ([key], tableName, display, description) VALUES ('gifts_custom18', 'donor_list_gifts_custom18', 'Custom18', '');
INSERT INTO donor_lists ([key], tableName, display, description) VALUES ('gifts_custom19', 'donor_list_gifts_custom19', 'Custom19', '');
INSERT INTO donor_lists ([key], tableName, display, description) VALUES ('gifts_custom20', 'donor_list_gifts_custom20', 'Custom20', '');
INSERT INTO donor_lists ([key], tableName, display, description) VALUES ('gifts_custom21', 'donor_list_gifts_custom21', 'Custom21', '');
INSERT INTO donor_lists ([key], tableName, display, description) VALUES ('gifts_custom22', 'donor_list_gifts_custom22', 'Custom22', '');
INSERT INTO donor_lists ([key], tableName, display, description) VALUES ('gifts_custom23', 'donor_list_gifts_custom23', 'Custom23', '');
INSERT INTO donor_lists ([key], tableName, display, description) VALUES ('gifts_custom24', 'donor_list_gifts_custom24', 'Custom24', '');
INSERT INTO donor_lists ([key], tableName, display, description) VALUES ('gifts_custom25', 'donor_list_gifts_custom25', 'Custom25', '');
INSERT INTO donor_lists ([key], tableName, display, description) VALUES ('gifts_custom100', 'donor_list_gifts_custom100', 'Custom100', '');
INSERT INTO donor_lists ([key], tableName, display, description) VALUES ('gifts_custom101', 'donor_list_gifts_custom101', 'Custom101', '');
INSERT INTO donor_lists ([key], tableName, display, description) VALUES ('gifts_custom102', 'donor_list_gifts_custom102', 'Custom102', '');
INSERT INTO donor_lists ([key], tableName, display, description) VALUES ('gifts_custom103', 'donor_list_gifts_custom103', 'Custom103', '');
INSERT INTO donor_lists ([key], tableName, display, description) VALUES ('gifts_custom104', 'donor_list_gifts_custom104', 'Custom104', '');
INSERT INTO donor_lists ([key], tableName, display, description) VALUES ('gifts_custom105', 'donor_list_gifts_custom105', 'Custom105', '');
INSERT INTO donor_lists ([key], tableName, display, description) VALUES ('gifts_custom106', 'donor_list_gifts_custom106', 'Custom106', '');
INSERT INTO donor_lists ([key], tableName, display, description) VALUES ('gifts_custom107', 'donor_list_gifts_custom107', 'Custom107', '');
INSERT INTO donor_lists ([key], tableName, display, description) VALUES ('gifts_custom108', 'donor_list_gifts_custom108', 'Custom108', '');
INSERT INTO donor_lists ([key], tableName, display, description) VALUES ('gifts_custom109', 'donor_list_gifts_custom109', 'Custom109', '');
INSERT INTO donor_lists ([key], tableName, display, description) VALUES ('gifts_custom110', 'donor_list_gifts_custom110', 'Custom110', '');
INSERT INTO donor_lists ([key], tableName, display, description) VALUES ('gifts_custom111', 'donor_list_gifts_custom111', 'Custom111', '');
INSERT INTO donor_lists ([key], tableName, display, description) VALUES ('gifts_custom112', 'donor_list_gifts_custom112', 'Custom112', '');
INSERT INTO donor_lists ([key], tableName, display, description) VALUES ('gifts_custom113', 'donor_list_gifts_custom113', 'Custom113', '');
INSERT INTO donor_lists ([key], tableName, display, description) VALUES ('gifts_custom114', 'donor_list_gifts_custom114', 'Custom114', '');
INSERT INTO donor_lists ([key], tableName, display, description) VALUES ('gifts_custom115', 'donor_list_gifts_custom115', 'Custom115', '');
INSERT INTO donor_lists ([key], tableName, display, description) VALUES ('gifts_custom116', 'donor_list_gifts_custom116', 'Custom116', '');
INSERT INTO donor_lists ([key], tableName, display, description) VALUES ('gifts_custom117', 'donor_list_gifts_custom117', 'Custom117', '');
INSERT INTO donor_lists ([key], tableName, display, description) VALUES ('gifts_custom118', 'donor_list_gifts_custom118', 'Custom118', '');
INSERT INTO donor_lists ([key], tableName, display, description) VALUES ('gifts_custom119', 'donor_list_gifts_custom119', 'Custom119', '');
-- ==== Donations: payments and ledger (begin). Payment types and categories, card types,
-- honorariums with their notify lists, payments, the chart of accounts, classes, funds with
-- their account pair per donation type, ledger rows and posting batches, with the rows a new
-- database starts with.

CREATE TABLE donor_list_gifts_payment_type (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL);

INSERT INTO donor_list_gifts_payment_type (id, [value]) VALUES (1, 'Money');
INSERT INTO donor_list_gifts_payment_type (id, [value]) VALUES (2, 'Goods and Services');
INSERT INTO donor_list_gifts_payment_type (id, [value]) VALUES (3, 'Securities');

CREATE TABLE donor_list_gifts_payment_subtype (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL,
  [description] MEMO NOT NULL DEFAULT '',
  [order] LONG DEFAULT 0,
  [default] YESNO,
  [visible] YESNO,
  [type] LONG DEFAULT 1,
  [fields] TEXT(50) NOT NULL DEFAULT '',
  instruct MEMO NOT NULL DEFAULT '');

INSERT INTO donor_list_gifts_payment_subtype (id, [value], [order], [default], [visible], [type], [fields], instruct) VALUES (1, 'Cash', 1, -1, -1, 1, '', 'Enter details about the cash below.');
INSERT INTO donor_list_gifts_payment_subtype (id, [value], [order], [default], [visible], [type], [fields], instruct) VALUES (2, 'Credit Card', 2, 0, -1, 1, '3;4;', 'Enter details about the credit card below.');
INSERT INTO donor_list_gifts_payment_subtype (id, [value], [order], [default], [visible], [type], [fields], instruct) VALUES (3, 'Check', 3, 0, -1, 1, '5', 'Enter details about the check below.');
INSERT INTO donor_list_gifts_payment_subtype (id, [value], [order], [default], [visible], [type], [fields], instruct) VALUES (4, 'Equipment', 4, 0, -1, 2, '2;6', 'Enter details about the equipment below.');
INSERT INTO donor_list_gifts_payment_subtype (id, [value], [order], [default], [visible], [type], [fields], instruct) VALUES (5, 'Goods', 5, 0, -1, 2, '2', 'Enter details about the goods below.');
INSERT INTO donor_list_gifts_payment_subtype (id, [value], [order], [default], [visible], [type], [fields], instruct) VALUES (6, 'Services', 6, 0, -1, 2, '2', 'Enter details about the services below.');
INSERT INTO donor_list_gifts_payment_subtype (id, [value], [order], [default], [visible], [type], [fields], instruct) VALUES (7, 'Stocks', 7, 0, -1, 3, '2;7', 'Enter details about the stocks below.');
INSERT INTO donor_list_gifts_payment_subtype (id, [value], [order], [default], [visible], [type], [fields], instruct) VALUES (8, 'Bonds', 8, 0, -1, 3, '2', 'Enter details about the bonds below.');
INSERT INTO donor_list_gifts_payment_subtype (id, [value], [order], [default], [visible], [type], [fields], instruct) VALUES (9, 'Online Payment', 9, 0, -1, 1, '1;3;4', 'Enter details about the online payment below.');

CREATE TABLE donor_list_creditcards (
  id COUNTER PRIMARY KEY,
  [value] TEXT(100) NOT NULL,
  [description] MEMO,
  [order] LONG,
  [default] YESNO,
  [visible] YESNO);

INSERT INTO donor_list_creditcards (id, [value], [order], [default], [visible]) VALUES (1, 'Visa', 1, -1, -1);
INSERT INTO donor_list_creditcards (id, [value], [order], [default], [visible]) VALUES (2, 'MasterCard', 2, 0, -1);
INSERT INTO donor_list_creditcards (id, [value], [order], [default], [visible]) VALUES (3, 'American Express', 3, 0, -1);
INSERT INTO donor_list_creditcards (id, [value], [order], [default], [visible]) VALUES (4, 'Discover', 4, 0, -1);

CREATE TABLE donor_list_honorariums (
  id COUNTER PRIMARY KEY,
  [value] TEXT(255) NOT NULL,
  title TEXT(255),
  [description] MEMO,
  [order] LONG DEFAULT 0,
  [visible] YESNO);

CREATE UNIQUE INDEX idx_value ON donor_list_honorariums ([value]);

CREATE TABLE donor_list_honorariums_notify (
  Id COUNTER PRIMARY KEY,
  FKListId LONG NOT NULL,
  FKContentId LONG NOT NULL);

CREATE UNIQUE INDEX idx_list_content ON donor_list_honorariums_notify (FKListId, FKContentId);

-- Card numbers are stored protected (see donations/payments/README.md), so the column is long text.
CREATE TABLE donor_gifts_payments (
  Id COUNTER PRIMARY KEY,
  giftId LONG NOT NULL,
  paymentType LONG DEFAULT 1,
  expectedDate DATETIME,
  actualDate DATETIME,
  expectedAmount CURRENCY DEFAULT 0,
  actualAmount CURRENCY DEFAULT 0,
  receiptedAmount CURRENCY DEFAULT 0,
  [description] MEMO,
  equipmentManufacturer TEXT(255),
  equipmentModel TEXT(255),
  equipmentSerialNumber TEXT(255),
  equipmentCondition TEXT(255),
  transactionId TEXT(255),
  creditAccountNumber MEMO,
  creditNameOnCard TEXT(255),
  creditBillingAddress TEXT(255),
  creditBillingCity TEXT(100),
  creditBillingState TEXT(50),
  creditBillingZip TEXT(50),
  creditExpiresMonth LONG DEFAULT 0,
  creditExpiresYear LONG DEFAULT 0,
  creditCardType LONG DEFAULT 1,
  checkNumber TEXT(50),
  checkDate DATETIME,
  securityCompany TEXT(255),
  securityShares LONG DEFAULT 0,
  appraiserName TEXT(255),
  appraiserAddress TEXT(255),
  appraiserCity TEXT(100),
  appraiserState TEXT(50),
  appraiserZip TEXT(50),
  acknowledged YESNO DEFAULT 0,
  howAcknowledged TEXT(255),
  acknowledgedDate DATETIME,
  acknowledgedMailingList YESNO DEFAULT 0,
  receiptNumber LONG DEFAULT 0,
  receiptDate DATETIME,
  receipt YESNO DEFAULT 0,
  FKreceiptGroup LONG DEFAULT 0,
  receiptHistory MEMO,
  FKreceiptAction LONG DEFAULT 0,
  FKMatch LONG DEFAULT 0,
  FKFund LONG DEFAULT 1,
  FKRecurringProfileId LONG DEFAULT 0,
  VaredIdadidContactId TEXT(100),
  VaredIdadidEventId LONG DEFAULT 0,
  VaredIdadidSource TEXT(255),
  VaredIdadidTeamId LONG DEFAULT 0,
  FundraiserId LONG DEFAULT 0,
  VaredIdadidFundraiserId TEXT(100));

CREATE INDEX idx_gift ON donor_gifts_payments (giftId, expectedDate);
CREATE INDEX idx_gift_actual ON donor_gifts_payments (giftId, actualDate);
-- The payments received last first: the gift lists by the day of a gift's first payment find
-- their first page's gifts among the gifts of the latest payments.
CREATE INDEX idx_donor_gifts_payments_actual ON donor_gifts_payments (actualDate, giftId);
-- A gift's figures over its payments read from the index alone (the gift list's sums, counts
-- and dates, its next payment due); the step to 31 makes it on an upgraded file.
CREATE INDEX idx_gift_figures ON donor_gifts_payments (giftId, paymentType, expectedAmount, actualAmount, receiptedAmount, expectedDate, actualDate);

CREATE INDEX idx_paymenttype ON donor_gifts_payments (paymentType);

-- The payments still waiting for a receipt, a few among all: the receipts waiting page counts and
-- lists them from this index instead of walking every gift.
CREATE INDEX idx_donor_gifts_payments_receipt_due ON donor_gifts_payments (id) WHERE receipt <> 0 AND receiptNumber = 0 AND receiptDate Is Null;

-- The online fundraising names behind a payment (vw_varedidadid_donation_information) and the
-- recurring profiles' figures (vw_donor_recurring_donation_profiles) are made after this description
-- by the row sources the schema steps share (benivo/schema).


CREATE TABLE donor_list_accounts (
  Id COUNTER PRIMARY KEY,
  [value] TEXT(255) NOT NULL,
  [description] MEMO,
  [order] LONG DEFAULT 0,
  [default] YESNO,
  [visible] YESNO,
  accounttype TEXT(100),
  accountid TEXT(50),
  accountingid TEXT(50) DEFAULT '');

INSERT INTO donor_list_accounts (Id, [value], [description], [order], [default], [visible], accounttype, accountid, accountingid) VALUES (1, 'Undeposited Funds', '', 1, -1, -1, 'Asset', '', '');
INSERT INTO donor_list_accounts (Id, [value], [description], [order], [default], [visible], accounttype, accountid, accountingid) VALUES (2, 'Pledges Receivable', '', 2, 0, -1, 'Accounts Receivable', '', '');
INSERT INTO donor_list_accounts (Id, [value], [description], [order], [default], [visible], accounttype, accountid, accountingid) VALUES (3, 'In-Kind Contributions', '', 3, 0, -1, 'Income', '', '');
INSERT INTO donor_list_accounts (Id, [value], [description], [order], [default], [visible], accounttype, accountid, accountingid) VALUES (4, 'Contributions', '', 4, -1, -1, 'Income', '', '');

CREATE TABLE donor_list_classes (
  Id COUNTER PRIMARY KEY,
  [Value] TEXT(255) NOT NULL,
  Description MEMO,
  [Order] LONG DEFAULT 0,
  [Default] YESNO,
  [Visible] YESNO,
  AccountingId TEXT(50) DEFAULT '');

CREATE INDEX index1 ON donor_list_classes (AccountingId);

CREATE TABLE donor_funds (
  Id COUNTER PRIMARY KEY,
  [value] TEXT(255) NOT NULL,
  [description] MEMO,
  FKClass LONG DEFAULT 0,
  [order] LONG DEFAULT 0,
  [default] YESNO,
  [visible] YESNO);

INSERT INTO donor_funds (Id, [value], [description], FKClass, [order], [default], [visible]) VALUES (1, 'General Fund', '', 0, 1, -1, -1);

-- One account pair per fund and donation type (1 Money, 2 In-Kind, 3 Security, 4 Pledge).
CREATE TABLE donor_funds_accounts (
  Id COUNTER PRIMARY KEY,
  FKFund LONG NOT NULL,
  DonationType LONG NOT NULL,
  FKCreditAccount LONG,
  FKDebitAccount LONG,
  [Order] LONG DEFAULT 0);

CREATE UNIQUE INDEX idx_fund_type ON donor_funds_accounts (FKFund, DonationType);

INSERT INTO donor_funds_accounts (FKFund, DonationType, FKCreditAccount, FKDebitAccount, [Order]) VALUES (1, 1, 4, 1, 1);
INSERT INTO donor_funds_accounts (FKFund, DonationType, FKCreditAccount, FKDebitAccount, [Order]) VALUES (1, 2, 3, 1, 4);
INSERT INTO donor_funds_accounts (FKFund, DonationType, FKCreditAccount, FKDebitAccount, [Order]) VALUES (1, 3, 4, 1, 3);
INSERT INTO donor_funds_accounts (FKFund, DonationType, FKCreditAccount, FKDebitAccount, [Order]) VALUES (1, 4, 4, 2, 2);

CREATE TABLE donor_gifts_payments_transactions (
  id COUNTER PRIMARY KEY,
  FKPayment LONG NOT NULL,
  FKFund LONG,
  FKClass LONG DEFAULT 0,
  FKCreditAccount LONG,
  FKDebitAccount LONG,
  Posted YESNO DEFAULT 0,
  PostedDate DATETIME,
  [Active] YESNO DEFAULT -1,
  [Action] TEXT(50),
  [Amount] CURRENCY DEFAULT 0,
  lastActionBy LONG DEFAULT 0,
  transactionDate DATETIME,
  postBatchId LONG DEFAULT 0,
  accountingId TEXT(50) DEFAULT '');

CREATE INDEX idx_fkpayment ON donor_gifts_payments_transactions (FKPayment);
CREATE INDEX idx_fkfund ON donor_gifts_payments_transactions (FKFund);
CREATE INDEX idx_fkclass ON donor_gifts_payments_transactions (FKClass);
CREATE INDEX idx_fkcreditaccount ON donor_gifts_payments_transactions (FKCreditAccount);
CREATE INDEX idx_fkdebitaccount ON donor_gifts_payments_transactions (FKDebitAccount);
CREATE INDEX idx_posted ON donor_gifts_payments_transactions (Posted);
CREATE INDEX idx_active ON donor_gifts_payments_transactions ([Active]);
CREATE INDEX idx_postbatchid ON donor_gifts_payments_transactions (postBatchId);

CREATE TABLE donor_transaction_batch (
  Id COUNTER PRIMARY KEY,
  dteFrom DATETIME,
  dteTo DATETIME,
  actionBy LONG DEFAULT 0,
  numTransactions LONG DEFAULT 0,
  TransBasis LONG DEFAULT 0,
  TransSummary LONG DEFAULT 0,
  SummaryPeriod LONG DEFAULT 0,
  QuickBooksPath MEMO,
  dteAction DATETIME);

-- ==== Donations: payments and ledger (end).

-- The gift list reads the payments, so it comes after them.

-- ==== Grants (begin). The grants table, its eight lists, vw_donor_grants, the funders' summary
-- and the gifts' grant index come from the installers the schema upgrade shares, run after this
-- file (the summary waits for its table).

-- The gifts' fund, campaign and appeal lists as the code lists the grants' and events' checks
-- read (kept read-only there: the donations pages keep them).
INSERT INTO donor_lists ([key], tableName, display, description, [readonly]) VALUES ('fund', 'donor_funds', 'Funds', 'The funds gifts go to', -1);
INSERT INTO donor_lists ([key], tableName, display, description, [readonly]) VALUES ('campaign', 'donor_campaigns', 'Campaigns', 'The campaigns gifts count towards', -1);
INSERT INTO donor_lists ([key], tableName, display, description, [readonly]) VALUES ('giftsource', 'donor_list_gifts_sources', 'Appeals', 'The appeals gifts answer', -1);
-- ==== Grants (end).
