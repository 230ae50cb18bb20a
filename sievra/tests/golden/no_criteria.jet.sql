SELECT donor_donors.display As donor_display, donor_donors.id As donor_id  FROM donor_donors   WHERE (1<>1) AND ((  donor_donors.deleted = 0 )) ORDER BY donor_display ASC 
