-- A small schema in T-SQL DDL for running the T-SQL corpus: each statement is translated, then
-- run; lines that begin "native: " are PostgreSQL as they stand (the schema, and stand-ins for
-- the database's own procedures). One statement per line.
native: CREATE SCHEMA dbo
native: SET search_path = dbo, public, tsql
CREATE TABLE [dbo].[INTERNAL_settings] ([Id] [int] IDENTITY(1,1) NOT NULL, [settingName] [nvarchar](50) NULL, [settingValue] [ntext] NULL, CONSTRAINT [aaaaaINTERNAL_settings_PK] PRIMARY KEY CLUSTERED ([Id] ASC))
CREATE TABLE [dbo].[INTERNAL_locks] ([Id] [int] IDENTITY(1,1) NOT NULL PRIMARY KEY, [key] [nvarchar](255) NULL, [userId] [int] NULL, [timestamp] [datetime] NULL)
CREATE TABLE INTERNAL_users (userId int IDENTITY(1,1) PRIMARY KEY, fullName nvarchar(100), deleted bit DEFAULT 0, active bit DEFAULT 1)
CREATE TABLE donor_list_assignedto (id int IDENTITY(1,1) PRIMARY KEY, FKUserid int, [visible] bit, [default] bit)
CREATE TABLE donor_donors (Id int IDENTITY(1,1) PRIMARY KEY, Name nvarchar(255), FirstName nvarchar(50), LastName nvarchar(50), Title nvarchar(50), profile int DEFAULT 0, deleted bit DEFAULT 0, display nvarchar(255), address nvarchar(255), citystate nvarchar(100), assignedTo int)
CREATE TABLE donor_ext_aggregates (Id int IDENTITY(1,1) PRIMARY KEY, FKDonorId int, OverdueAmount money)
CREATE TABLE events_event_info (Id int IDENTITY(1,1) PRIMARY KEY, Name nvarchar(100))
CREATE TABLE events_event_reservations (Id int IDENTITY(1,1) PRIMARY KEY, FKEventId int, FKDonorId int, ReservationDate datetime, reservationexpectedamount money)
CREATE TABLE events_event_participants (Id int IDENTITY(1,1) PRIMARY KEY, FKEventId int, AmountPaid money)
CREATE TABLE [dbo].[donor_memberships] ([Id] [int] IDENTITY(1,1) NOT NULL, [StartDate] [datetime] NULL)
CREATE TABLE actions_actions (actionId int IDENTITY(1,1) PRIMARY KEY, actionType int, actionState int, actionLastState int, actionDateTimePrimary datetime, actionDateTimeSecondary datetime, actionSensitivity int, actionTitle nvarchar(255), actionBody nvarchar(max), actionReference nvarchar(255), actionGroup nvarchar(50), actionOwner int, actionFKGrantId int, actionFKPaymentId int)
CREATE TABLE actions_assignments (assignId int IDENTITY(1,1) PRIMARY KEY, assignFKActionId int, assignFKEntityId int, assignIsUser bit, assignState int, assignLastState int, assignReminder datetime, assignWasNotified bit)
CREATE TABLE donor_gifts (id int IDENTITY(1,1) PRIMARY KEY, DonorId int, amount money, dateEntered datetime, pledge bit DEFAULT 0, DirectedPurpose ntext, FKEventId int, created datetime, deleted bit DEFAULT 0)
CREATE TABLE donor_gifts_payments (Id int IDENTITY(1,1) PRIMARY KEY, giftId int, expectedDate datetime, expectedAmount money, actualDate datetime)
CREATE TABLE donor_gifts_payments_credits (Id int IDENTITY(1,1) PRIMARY KEY, FKPayment int)
CREATE TABLE volunteer_volunteer_skills (Id int IDENTITY(1,1) PRIMARY KEY, FKDonorId int, FKSkillId int)
CREATE TABLE volunteer_volunteer_hours (Id int IDENTITY(1,1) PRIMARY KEY, FKDonorId int, StartDate datetime, Hours float)
CREATE TABLE volunteer_job_skills (Id int IDENTITY(1,1) PRIMARY KEY, FKJobId int, FKSkillId int)
native: CREATE FUNCTION sp_update_donor_aggregates(id integer, a text, b text, c text) RETURNS void LANGUAGE sql AS $$ UPDATE donor_ext_aggregates SET OverdueAmount = 0 WHERE FKDonorId = id $$
native: CREATE FUNCTION sp_donor_contactInfo_update(id integer) RETURNS void LANGUAGE sql AS $$ SELECT $$
native: CREATE FUNCTION dbo.sp_refresh_batch_commit("table" text, a text) RETURNS TABLE (tablename text) LANGUAGE sql AS $$ SELECT "table" $$
native: CREATE FUNCTION sp_refresh_donor_aggregates() RETURNS void LANGUAGE sql AS $$ SELECT $$
INSERT INTO donor_donors (Name, FirstName, LastName, Title) VALUES (N'Arts Council', 'Ann', NULL, '12')
INSERT INTO donor_donors (Name, FirstName, LastName) VALUES ('Bob''s Shop', NULL, NULL)
INSERT INTO donor_gifts (DonorId, amount, dateEntered, pledge) VALUES (1, 50, '7/1/2024', 1)
INSERT INTO donor_gifts (DonorId, amount, dateEntered, pledge) VALUES (2, 20, '1/5/2024 9:7:3', 0)
INSERT INTO donor_gifts_payments (giftId, expectedDate, expectedAmount, actualDate) VALUES (1, '8/1/2024', 50, NULL)
INSERT INTO actions_actions (actionDateTimePrimary, actionFKGrantId) VALUES (GETDATE(), 4)
INSERT INTO actions_assignments (assignFKActionId, assignIsUser) VALUES (1, 0)
