select * From HbQMXMLExpParams order by StyleNo
