// The module library: registers the library's creatable classes when the host loads it.
#include "com/guid.h"
#include "com/registry.h"
#include "tandrel/DataEventSubscriptions.h"
#include "tandrel/DataExtensionDefinitions.h"
#include "tandrel/DataExtensions.h"
#include "tandrel/Enumerations.h"
#include "tandrel/LogFile.h"
#include "tandrel/QBConnection.h"
#include "tandrel/TandrelGlobals.h"
#include "tandrel/UIExtensionSubscriptions.h"
#include "tandrel/UISubscriptions.h"
#include "tandrel/accounts/Accounts.h"
#include "tandrel/banking/JournalEntries.h"
#include "tandrel/banking/TimeTrackings.h"
#include "tandrel/items/Items.h"
#include "tandrel/names/Customers.h"
#include "tandrel/names/Entities.h"
#include "tandrel/qbEvent.h"
#include "tandrel/simplelists/Classes.h"
#include "tandrel/simplelists/CustomerTypes.h"
#include "tandrel/simplelists/ShipMethods.h"
#include "tandrel/simplelists/VendorTypes.h"
#include "tandrel/xmlBldr.h"

namespace tandrel {

void RegisterTandrelClasses(com::ClassRegistry& registry) {
  registry.RegisterClass<QCEnum>("Tandrel50.QCEnum", com::MakeGuid("7A1C3E52-4B0D-4F6A-9E21-5C8B2D704A11"));
  registry.RegisterClass<xmlBldr>("Tandrel50.XMLBLDR", com::MakeGuid("7A1C3E52-4B0D-4F6A-9E21-5C8B2D704A12"));
  registry.RegisterClass<QBConnection>("Tandrel50.QBConnection", com::MakeGuid("7A1C3E52-4B0D-4F6A-9E21-5C8B2D704A13"));
  registry.RegisterClass<TandrelGlobals>("Tandrel50.TandrelGlobals", com::MakeGuid("7A1C3E52-4B0D-4F6A-9E21-5C8B2D704A14"));
  registry.RegisterClass<LogFile>("Tandrel50.LogFile", com::MakeGuid("7A1C3E52-4B0D-4F6A-9E21-5C8B2D704A15"));
  registry.RegisterClass<DataExtensionDefinitions>("Tandrel50.DataExtensionDefinitions",
                                                   com::MakeGuid("7A1C3E52-4B0D-4F6A-9E21-5C8B2D704A16"));
  registry.RegisterClass<DataExtensions>("Tandrel50.DataExtensions", com::MakeGuid("7A1C3E52-4B0D-4F6A-9E21-5C8B2D704A17"));
  registry.RegisterClass<qcBase>("Tandrel50.qcBase", com::MakeGuid("7A1C3E52-4B0D-4F6A-9E21-5C8B2D704A18"));
  registry.RegisterClass<qbEvent>("Tandrel50.qbEvent", com::MakeGuid("7A1C3E52-4B0D-4F6A-9E21-5C8B2D704A19"));
  registry.RegisterClass<DataEventSubcription>("Tandrel50.DataEventSubcription",
                                               com::MakeGuid("7A1C3E52-4B0D-4F6A-9E21-5C8B2D704A1A"));
  registry.RegisterClass<DataEventSubcriptions>("Tandrel50.DataEventSubcriptions",
                                                com::MakeGuid("7A1C3E52-4B0D-4F6A-9E21-5C8B2D704A1B"));
  registry.RegisterClass<UISubscriptions>("Tandrel50.UISubscriptions", com::MakeGuid("7A1C3E52-4B0D-4F6A-9E21-5C8B2D704A1C"));
  // Clients may make every class of the menu extensions themselves.
  registry.RegisterClass<UIExtensionSubscriptions>("Tandrel50.UIExtensionSubscriptions",
                                                   com::MakeGuid("7A1C3E52-4B0D-4F6A-9E21-5C8B2D704A1D"));
  registry.RegisterClass<UIExtensionSubscription>("Tandrel50.UIExtensionSubscription",
                                                  com::MakeGuid("7A1C3E52-4B0D-4F6A-9E21-5C8B2D704A1E"));
  registry.RegisterClass<mnuItems>("Tandrel50.mnuItems", com::MakeGuid("7A1C3E52-4B0D-4F6A-9E21-5C8B2D704A1F"));
  registry.RegisterClass<mnuItem>("Tandrel50.mnuItem", com::MakeGuid("7A1C3E52-4B0D-4F6A-9E21-5C8B2D704A20"));
  registry.RegisterClass<mnuDisplayCondition>("Tandrel50.mnuDisplayCondition",
                                              com::MakeGuid("7A1C3E52-4B0D-4F6A-9E21-5C8B2D704A21"));
  registry.RegisterClass<mnuConditions>("Tandrel50.mnuConditions", com::MakeGuid("7A1C3E52-4B0D-4F6A-9E21-5C8B2D704A22"));
  // The list collections clients may make to query on their own.
  registry.RegisterClass<Accounts>("Tandrel50.Accounts", com::MakeGuid("7A1C3E52-4B0D-4F6A-9E21-5C8B2D704A23"));
  registry.RegisterClass<Customers>("Tandrel50.Customers", com::MakeGuid("7A1C3E52-4B0D-4F6A-9E21-5C8B2D704A24"));
  registry.RegisterClass<Entities>("Tandrel50.Entities", com::MakeGuid("7A1C3E52-4B0D-4F6A-9E21-5C8B2D704A25"));
  // The transaction collections and the classes clients create to fill in.
  registry.RegisterClass<JournalEntries>("Tandrel50.JournalEntries", com::MakeGuid("7A1C3E52-4B0D-4F6A-9E21-5C8B2D704B01"));
  registry.RegisterClass<JournalEntry>("Tandrel50.JournalEntry", com::MakeGuid("7A1C3E52-4B0D-4F6A-9E21-5C8B2D704B02"));
  registry.RegisterClass<TimeTrackings>("Tandrel50.TimeTrackings", com::MakeGuid("7A1C3E52-4B0D-4F6A-9E21-5C8B2D704B03"));
  registry.RegisterClass<TimeTracking>("Tandrel50.TimeTracking", com::MakeGuid("7A1C3E52-4B0D-4F6A-9E21-5C8B2D704B04"));
  registry.RegisterClass<Items>("Tandrel50.Items", com::MakeGuid("7A1C3E52-4B0D-4F6A-9E21-5C8B2D704B05"));
  registry.RegisterClass<Classes>("Tandrel50.Classes", com::MakeGuid("1FB2CE04-F4EA-4E21-BF53-D88A889991F0"));
  registry.RegisterClass<CustomerTypes>("Tandrel50.CustomerTypes", com::MakeGuid("6AAD60F5-AC59-4BAC-8CE1-B08B7AEF1F89"));
  registry.RegisterClass<JobTypes>("Tandrel50.JobTypes", com::MakeGuid("486EA026-3226-49C7-9C4B-1708820143D9"));
  registry.RegisterClass<VendorTypes>("Tandrel50.VendorTypes", com::MakeGuid("A9C7CFBE-2793-487E-81B4-09DA59ACB03F"));
  registry.RegisterClass<ShipMethods>("Tandrel50.ShipMethods", com::MakeGuid("56AD14E1-99E9-4DC1-9548-738BF7CA609F"));
  registry.RegisterClass<PaymentMethods>("Tandrel50.PaymentMethods", com::MakeGuid("57400C03-09B9-4E69-84C9-060C833C7446"));
}

}  // namespace tandrel

BV_EXPORT_CLASSES(tandrel::RegisterTandrelClasses)
