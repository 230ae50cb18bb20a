#include "doctypes/Cip.h"

#include "doctypes/Common.h"
#include "doctypes/MetaDates.h"

CIPC::CIPC(IDBOBJ* db)
    : CIPDOC(db,
             {"COLLECTIONID", "ARCHIVINGCENTREID", "COLLECTIONCATEGORY", "COLLECTIONHIERARCHYCATEGORY",
              "COLLECTIONHIERARCHYPOSITION", "EASTBOUNDINGCOORDINATE", "ENDDATE", "GEOSPATIALFORM",
              "ITEMDESCRIPTORID", "ITEMDESCRIPTORLANGUAGE", "ITEMDESCRIPTORNAME", "NORTHBOUNDINGCOORDINATE",
              "REVISIONDATE", "SOUTHBOUNDINGCOORDINATE", "STARTDATE", "THEMEKEYWORD", "WESTBOUNDINGCOORDINATE",
              "BOUNDINGRECTANGLE", "COLLECTIONDESCRIPTOR", "COLLECTIONTYPE", "DATAORIGINATOR",
              "INCLUDEDCOLLECTIONDESCRIPTORS", "INCLUDEDITEMDESCRIPTORS", "INCLUDEDPRODUCTDESCRIPTORS",
              "INSTRUMENTSENSOR", "KEYWORDS", "PLATFORM", "PRODUCTCOLLECTIONSPECIFIC", "REVISION", "SPATIALCOVERAGE",
              "TEMPORALCOVERAGE", "TEMPORALRANGE", "THEMEKEYWORDS", "ABSTRACT", "ALGORITHMPACKAGENAME",
              "ATTRIBUTESETID", "AUTHORITATIVE", "CREATIONDATE", "DATACENTRENAME", "ELEVATIONMAXIMUM",
              "ELEVATIONMINIMUM", "FRAME", "FUTUREREVIEWDATE", "GENERALKEYWORD", "GROUPID",
              "ITEMDESCRIPTORLONGLANGUAGE", "LATITUDE", "LOCALATTRIBUTEID", "LOCALUSEATTRIBUTESFLAG", "LONGITUDE",
              "MISSIONID", "ORDERINGCENTREID", "ORGANISATIONNAME", "ORIGINATOR", "PERIODDEFINITION", "PERSONNAME",
              "PROCESSINGCENTRE", "PROCESSINGLEVELID", "PRODUCTMEDIUM", "PROGRESS", "PROJECTNAME", "PURPOSE",
              "RADIUSVALUE", "ROLE", "SCALE", "SCIENCEREVIEWDATE", "SCIENCEREVIEWSTATUS", "SENSORID", "SPATIALKEYWORD",
              "SPATIALRESOLUTION", "TEMPORALKEYWORD", "TEMPORALRESOLUTION", "TRACK", "UPDATEFREQUENCY", "VERSIONID",
              "CIRCLE", "CONTACT", "DATACENTRE", "DELIVEREDALGORITHMPACKAGE", "GPOLYGON", "GPOLYGONOUTERGRING",
              "LOCALATTRIBUTE", "LOCALPRODUCTUSEATTRIBUTES", "ORDEROPTIONSGROUP", "POINT", "PROCESSING",
              "PROCESSINGLEVEL", "PRODUCTDELIVERYOPTION", "PRODUCTORDEROPTIONS", "PRODUCTSERVICEOPTIONS", "REVIEW",
              "SCIENCEREVIEW", "SPATIALKEYWORDS", "TEMPORALKEYWORDS", "TEMPORALPERIOD", "VERTICALEXTENT",
              "WRSGRSPASS", "WRSGRSSCENE"},
             true) {}

CIPP::CIPP(IDBOBJ* db)
    : CIPDOC(db,
             {"ITEMDESCRIPTORID", "EASTBOUNDINGCOORDINATE", "ENDDATE", "NORTHBOUNDINGCOORDINATE",
              "SOUTHBOUNDINGCOORDINATE", "STARTDATE", "WESTBOUNDINGCOORDINATE", "BOUNDINGRECTANGLE",
              "PRODUCTDESCRIPTOR", "SPATIALCOVERAGE", "TEMPORALCOVERAGE", "TEMPORALRANGE", "ABSTRACT",
              "ARCHIVINGCENTREID", "AUTHORITATIVE", "ELEVATIONMAXIMUM", "ELEVATIONMINIMUM", "FRAME", "GENERALKEYWORD",
              "GROUPID", "ITEMDESCRIPTORLANGUAGE", "ITEMLANGUAGE", "ITEMSIZE", "LATITUDE", "LONGITUDE", "MISSIONID",
              "ORDERINGCENTREID", "ORIGINATOR", "PERIODDEFINITION", "PROCESSINGCENTRE", "PROCESSINGLEVELID",
              "PRODUCTMEDIUM", "QAPERCENTCLOUDCOVER", "QAPERCENTINTERPOLATEDDATA", "QAPERCENTMISSINGDATA",
              "QAPERCENTOUTOFBOUNDSDATA", "RADIUSVALUE", "SCALE", "SENSORID", "SPATIALRESOLUTION",
              "TEMPORALRESOLUTION", "TRACK", "CIRCLE", "DATAORIGINATOR", "GPOLYGON", "GPOLYGONOUTERGRING",
              "INSTRUMENTSENSOR", "LOCALSCHEMAELEMENTS", "ORDEROPTIONSGROUP", "PLATFORM", "POINT", "PROCESSING",
              "PROCESSINGLEVEL", "PRODUCTDELIVERYOPTION", "PRODUCTORDEROPTIONS", "PRODUCTSERVICEOPTIONS",
              "QAPRODUCTSTATISTICS", "TEMPORALPERIOD", "VERTICALEXTENT", "WRSGRSPASS", "WRSGRSSCENE"},
             true) {}

void CIPC::ParseDate(const char* text, double* start, double* end) {
  metadates::TaggedDate(text, metadates::kCipcTags, false, start, end);
}
void CIPC::ParseDateRange(const char* text, double* start, double* end) {
  metadates::TaggedDate(text, metadates::kCipcTags, true, start, end);
}
void CIPP::ParseDate(const char* text, double* start, double* end) {
  metadates::IsoDate(text, metadates::kCippTags, start, end);
}
void CIPP::ParseDateRange(const char* text, double* start, double* end) {
  metadates::TaggedDate(text, metadates::kCippTags, true, start, end);
}

const CIPDOC::Fields& CIPC::Names() const {
#define CIPC_SPATIAL \
  "PROVIDER-DEFINED-COLLECTION-CIPCOLLECTION-V22B-PRODUCTCOLLECTIONSPECIFIC-COLLECTIONSPATIALCOVERAGE_SPATIALCOVERAGE_"
#define CIPC_TEMPORAL \
  "PROVIDER-DEFINED-COLLECTION-CIPCOLLECTION-V22B-PRODUCTCOLLECTIONSPECIFIC-TEMPORALCOVERAGE_TEMPORALRANGE_"
  static const Fields names = {"Provider-Defined-Collection_CollectionID", "<P><B>CollectionID: </B>",
                               CIPC_SPATIAL "WESTBOUNDINGCOORDINATE",     CIPC_SPATIAL "EASTBOUNDINGCOORDINATE",
                               CIPC_SPATIAL "NORTHBOUNDINGCOORDINATE",    CIPC_SPATIAL "SOUTHBOUNDINGCOORDINATE",
                               CIPC_TEMPORAL "STARTDATE",                 CIPC_TEMPORAL "ENDDATE"};
  return names;
}

const CIPDOC::Fields& CIPP::Names() const {
#define CIPP_SPATIAL "PROVIDER-DEFINED-PRODUCT-DESCRIPTOR_SPATIALCOVERAGE_BOUNDINGRECTANGLE_"
#define CIPP_TEMPORAL "PROVIDER-DEFINED-PRODUCT-DESCRIPTOR_TEMPORALCOVERAGE_TEMPORALRANGE_"
  static const Fields names = {"Provider-Defined-Product-Descriptor_ItemDescriptorId",
                               "<P><B>ItemDescriptorId: </B>",
                               CIPP_SPATIAL "WESTBOUNDINGCOORDINATE",
                               CIPP_SPATIAL "EASTBOUNDINGCOORDINATE",
                               CIPP_SPATIAL "NORTHBOUNDINGCOORDINATE",
                               CIPP_SPATIAL "SOUTHBOUNDINGCOORDINATE",
                               CIPP_TEMPORAL "STARTDATE",
                               CIPP_TEMPORAL "ENDDATE"};
  return names;
}

void CIPDOC::Present(const RESULT& result, const STRING& elementSet, const STRING&, STRING* out) {
  const Fields& f = Names();
  if (elementSet == "B") {
    if (!doctypes::ListValue(Db, result, f.Title, out)) *out = "(title not found)";
  } else if (elementSet.CaseEquals("C")) {
    STRING value;
    *out = "";
    if (doctypes::TypedValue(Db, result, f.Title, &value))
      *out = STRING(std::string(f.TitleLabel) + value.Str() + "</P>\n");
  } else if (elementSet.CaseEquals("S")) {
    Summary(result,
            {{"TITLE=", f.Title},
             {"WestBoundingCoordinate=", f.West},
             {"EastBoundingCoordinate=", f.East},
             {"NorthBoundingCoordinate=", f.North},
             {"SouthBoundingCoordinate=", f.South},
             {"StartDate=", f.Start},
             {"EndDate=", f.End}},
            out);
  } else if (elementSet.CaseEquals("F")) {
    STRING full;
    result.GetFullFileName(&full);
    doctypes::ReadText(full, out);
  } else {
    SGMLNORM::Present(result, elementSet, out);
  }
}
